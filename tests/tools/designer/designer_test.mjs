// The designer as an author uses it, in Debian's chromium: a grouped member
// list built from an empty template by mouse and keyboard, saved, checked
// and rendered by the other tools; faults shown at their component and
// cleared by undo; the page drawn as the PDF prints it; and the requests
// the server must refuse. Run by designer_browser_test.sh.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const { chromium } = await import(path.join(process.env.DESIGNER_MODULES, 'playwright-core', 'index.mjs'));
const address = process.env.DESIGNER_ADDRESS;
const folder = process.env.DESIGNER_FOLDER;
const tool = process.env.DESIGNER_TOOL;
const origin = new URL(address).origin;
const token = new URL(address).searchParams.get('token');
const listFile = path.join(folder, 'list.json');
const store = path.join(folder, 'store');

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM,
  // Chromium's own sandbox cannot start as root (CI runs as root); users are not.
  args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const context = await browser.newContext({ viewport: { width: 1500, height: 1000 }, acceptDownloads: false });
const page = await context.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(error.message));
test.after(() => browser.close());

async function settle() {
  await page.waitForFunction(() => document.body.dataset.pending === '0');
}

async function faults() {
  return page.$$eval('#faults li[data-path]', (items) => items.map((item) => item.textContent));
}

// docs/designer.md's pictures, when DESIGNER_SCREENSHOTS names their folder.
async function screenshot(name) {
  if (process.env.DESIGNER_SCREENSHOTS) await page.screenshot({ path: path.join(process.env.DESIGNER_SCREENSHOTS, name) });
}

// Pixels per millimetre at the page's zoom.
async function millimetres() {
  return page.evaluate(() => Number(document.querySelector('#zoom-label').textContent.replace('%', '')) / 100 * 96 / 25.4);
}

async function band(path) { return page.locator(`.band[data-band="${path}"]`).first(); }

// Drops a field of the data tree on a band, at (x, y) mm from its corner.
async function dropField(field, bandPath, x, y) {
  const target = await band(bandPath);
  const zoom = await page.evaluate(() => Number(document.querySelector('#zoom-label').textContent.replace('%', '')) / 100);
  const mm = zoom * 96 / 25.4;
  await page.locator(`#data li[data-field="${field}"]`).dragTo(target, { targetPosition: { x: x * mm + 1, y: y * mm + 1 } });
  await settle();
}

async function addAggregate(bandPath) {
  await page.locator(`#bands li[data-band="${bandPath}"]`).click();
  await page.getByRole('button', { name: 'Aggregate' }).click();
  await settle();
}

// The figures sqlite3 gives for stored query 3 from member 1001 on.
function sqliteFigures() {
  const sql = `ATTACH '${store}/adr.db' AS ADR;
SELECT ODABOLGEADI, COUNT(*), SUM(SERMAYE) FROM (
 SELECT BOLGE.ODABOLGEADI, (SELECT SUM(ORTAK.SERMAYEPAYI) FROM ADR.ORTAKLAR ORTAK WHERE ORTAK.KURUMNO = KURUM.KURUMNO) AS SERMAYE
 FROM ADR.KURUM KURUM, ADR.ODABOLGE BOLGE
 WHERE BOLGE.ODABOLGEKODU = KURUM.ODABOLGEKODU AND KURUM.KURUMNO >= 1001)
GROUP BY ODABOLGEADI ORDER BY ODABOLGEADI;`;
  const out = execFileSync('sqlite3', ['-separator', '|', `${store}/rapor.db`], { input: sql, encoding: 'utf8' });
  return out.trim().split('\n').map((line) => {
    const [region, count, sum] = line.split('|');
    return { region, count: Number(count), sum: Number(sum || 0) };
  });
}

// 1250000 → "1.250.000,00", as the format #.##0,00 prints it.
function turkish(amount) {
  const [whole, cents] = amount.toFixed(2).split('.');
  return `${whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.')},${cents}`;
}

test('the page opens with the token and keeps it in a cookie, not in the address', async () => {
  await page.goto(address);
  assert.equal(new URL(page.url()).search, '', 'the token left the address bar');
  await settle();
  assert.match(await page.locator('#status').textContent(), /no faults/);
  assert.equal(await page.locator('#file-name').textContent(), 'list.json');
});

test('a grouped member list with a count and a capital sum, from an empty template, by mouse and keyboard', async () => {
  await page.locator('[data-add-band="template.page_header"]').click();
  await settle();
  await page.locator('[data-add-band="template.detail"]').click();
  await settle();
  await dropField('Pip_Rapor.KURUMNO', 'template.detail', 0, 0);
  await dropField('Pip_Rapor.KURUMUNVANI', 'template.detail', 25, 0);
  await dropField('Pip_Rapor.SERMAYE', 'template.detail', 140, 0);
  // A group on the region, its header showing it.
  await page.locator('#bands [data-add-group]').click();
  await settle();
  await page.locator('#panel select[data-key="field"]').selectOption('ODABOLGEADI');
  await settle();
  await dropField('Pip_Rapor.ODABOLGEADI', 'template.groups[0].header', 0, 0);
  // The footer: a count, moved right by keyboard, and the sum of the capital.
  const footer = 'template.groups[0].footer';
  await addAggregate(footer);
  await page.locator('#grid').selectOption('5000');
  await page.locator('#sheet-scroll').focus();
  for (let step = 0; step < 10; ++step) await page.keyboard.press('ArrowRight');
  await settle();
  await addAggregate(footer);
  await page.locator('#panel select[data-key="function"]').selectOption('sum');
  await settle();
  await page.locator('#panel select[data-key="field"]').selectOption('SERMAYE');
  await settle();
  await page.locator('#panel input[data-key="display_format"]').fill('#.##0,00');
  await page.locator('#panel input[data-key="display_format"]').press('Enter');
  await settle();
  // The panel's live sample: the member's first capital as the engine formats it.
  await page.waitForFunction(() => /1000000 shows as "1\.000\.000,00"/.test(document.querySelector('#panel [data-sample]')?.textContent));
  await page.locator('#panel input[data-key="left_um"]').fill('140');
  await page.locator('#panel input[data-key="left_um"]').press('Tab');
  await settle();
  await page.locator('#panel input[data-key="width_um"]').fill('50');
  await page.locator('#panel input[data-key="width_um"]').press('Tab');
  await settle();
  assert.deepEqual(await faults(), [], 'the list has faults');
  await screenshot('designer-list.png');
  await page.locator('#sheet-scroll').focus();
  await page.keyboard.press('Control+s');
  await page.waitForFunction(() => /saved list\.json/.test(document.querySelector('#status').textContent));
  assert.deepEqual(pageErrors, []);
});

test('the saved list is a template the other tools check and print with the figures sqlite3 gives', async () => {
  const saved = JSON.parse(readFileSync(listFile, 'utf8'));
  assert.equal(saved.groups[0].field, 'ODABOLGEADI');
  const check = spawnSync(tool, ['template', 'check', store, '5', listFile, '--member', '1001'], { encoding: 'utf8' });
  assert.equal(check.status, 0, `template check: ${check.stdout}${check.stderr}`);
  // Imported by the designer into item 5, which holds the demo's member
  // list: it asks for the item, then before replacing that template.
  await page.getByRole('button', { name: 'Import into the store' }).click();
  assert.equal(await page.locator('#ask-input').inputValue(), '5');
  await page.locator('#ask-yes').click();
  await page.waitForFunction(() => /already holds a template/.test(document.querySelector('#ask-text').textContent));
  await page.locator('#ask-yes').click();
  await page.waitForFunction(() => document.body.dataset.imported === '5');
  const exported = path.join(folder, 'exported.json');
  execFileSync(tool, ['template', 'export', store, '5', exported]);
  assert.equal(readFileSync(exported, 'utf8'), readFileSync(listFile, 'utf8'), 'the store holds another text than the file');
  const out = path.join(folder, 'list.txt');
  execFileSync(tool, ['render', '--member', '1001', '--sql', '3', '--item', '5', '--out', out], { stdio: 'pipe' });
  const lines = readFileSync(out, 'utf8').split('\n');
  for (const { region, count, sum } of sqliteFigures()) {
    const header = lines.findIndex((line) => line.trim().endsWith(region));
    assert.ok(header >= 0, `no group header ${region} in:\n${lines.join('\n')}`);
    // The group's footer: its count and its sum, nothing else on the line.
    const footer = lines.slice(header + 1).map((line) => /^\s*(\d+)\s+([\d.]+,\d\d)\s*$/.exec(line)).find(Boolean);
    assert.ok(footer, `no footer after ${region} in:\n${lines.join('\n')}`);
    assert.deepEqual([Number(footer[1]), footer[2]], [count, turkish(sum)], `the footer of ${region}`);
  }
});

test('a file changed on disk is not overwritten without asking', async () => {
  const theirs = '{"kavrelin_template": 1, "name": "changed elsewhere"}\n';
  writeFileSync(listFile, theirs);
  await page.locator('#save').click();
  await page.waitForFunction(() => /changed on disk/.test(document.querySelector('#ask-text').textContent));
  await page.locator('#ask-no').click();
  await settle();
  assert.equal(readFileSync(listFile, 'utf8'), theirs);
  await page.locator('#save').click();
  await page.locator('#ask-yes').click();
  await page.waitForFunction(() => /saved list\.json/.test(document.querySelector('#status').textContent));
  assert.equal(JSON.parse(readFileSync(listFile, 'utf8')).groups[0].field, 'ODABOLGEADI');
});

test('a fault made by an edit shows at its component with its path, and undo clears it', async () => {
  const cases = [
    { path: 'template.detail.components[1]', place: '.field', key: 'pipeline', value: 'telefonlar',
      reason: 'pipeline telefonlar has no field KURUMUNVANI' },
    { path: 'template.groups[0].footer.components[1]', place: '.field', key: 'field', value: 'KURUMUNVANI',
      reason: 'aggregate sum of Pip_Rapor.KURUMUNVANI: the field does not hold numbers' },
  ];
  for (const { path: where, place, key, value, reason } of cases) {
    const component = page.locator(`.box[data-path="${where}"]`).first();
    await component.click();
    await settle();
    assert.equal(await page.locator('#selected-path').textContent(), where);
    await page.locator(`#panel select[data-key="${key}"]`).selectOption(value);
    await settle();
    assert.deepEqual(await faults(), [`${where}${place}: ${reason}`]);
    if (key === 'field') await screenshot('designer-fault.png');
    assert.match(await component.getAttribute('class'), /\bfault\b/);
    assert.match(await component.getAttribute('title'), new RegExp(reason.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
    await page.locator('#sheet-scroll').focus();
    await page.keyboard.press('Control+z');
    await settle();
    assert.deepEqual(await faults(), [], `undo left a fault at ${where}`);
    assert.doesNotMatch(await component.getAttribute('class'), /\bfault\b/);
  }
});

test('the page drawn in the designer and the PDF of the same member agree within a pixel', async () => {
  // The same member's first page: as the browser draws the designer's page
  // at its zoom, and as poppler draws the PDF at the same pixels per inch.
  // Every text run's ink must lie within a pixel of the other's.
  const pdf = path.join(folder, 'list.pdf');
  execFileSync(tool, ['render', '--member', '1001', '--sql', '3', '--item', '5', '--out', pdf], { stdio: 'pipe' });
  const zoom = await page.evaluate(() => Number(document.querySelector('#zoom-label').textContent.replace('%', '')) / 100);
  const dpi = 96 * zoom;
  execFileSync('pdftoppm', ['-r', String(dpi), '-f', '1', '-l', '1', '-singlefile', '-png', pdf, path.join(folder, 'list-pdf')]);
  await page.evaluate(() => document.fonts.ready);
  // Outlines off: only what prints is compared.
  await page.evaluate(() => { document.querySelector('#overlay').style.visibility = 'hidden'; });
  const shot = path.join(folder, 'list-page.png');
  await page.locator('#paper').screenshot({ path: shot });
  await page.evaluate(() => { document.querySelector('#overlay').style.visibility = ''; });
  const runs = await page.$$eval('#paper svg text', (texts) => {
    const paper = document.querySelector('#paper').getBoundingClientRect();
    return texts.map((text) => {
      const box = text.getBoundingClientRect();
      return { text: text.textContent, left: box.left - paper.left, right: box.right - paper.left, top: box.top - paper.top, bottom: box.bottom - paper.top };
    });
  });
  assert.ok(runs.length >= 10, `only ${runs.length} texts drawn`);
  // Debian's python3, which has python3-pil (scripts/setup tests).
  const inks = execFileSync('/usr/bin/python3', [path.join(path.dirname(new URL(import.meta.url).pathname), 'ink_boxes.py'), shot,
    path.join(folder, 'list-pdf.png')], { input: JSON.stringify(runs), encoding: 'utf8' }).trim().split('\n').map((line) => JSON.parse(line));
  for (const { text, browser: drawn, pdf: printed } of inks)
    assert.ok(drawn && printed, `"${text}" has no ink in ${drawn ? 'the PDF' : 'the designer'}`);
  // Where each run's ink lies: its left, right and top edges (the tops of
  // capitals and digits are flat; the bottom is left out, where the thin
  // tail of a comma or a cedilla falls either side of a pixel row). Each is
  // held to the median offset of all runs, and that offset to a pixel.
  const measures = ['left edge', 'right edge', 'top edge'];
  const where = (box) => [box[0], box[2], box[1]];
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const offsets = measures.map((_, index) => median(inks.map(({ browser: drawn, pdf: printed }) => where(drawn)[index] - where(printed)[index])));
  offsets.forEach((offset, index) => assert.ok(Math.abs(offset) <= 1, `the runs' ${measures[index]}s are ${offset} px apart`));
  let worst = 0;
  for (const { text, browser: drawn, pdf: printed } of inks) {
    where(drawn).forEach((value, index) => {
      const difference = value - where(printed)[index] - offsets[index];
      worst = Math.max(worst, Math.abs(difference));
      assert.ok(Math.abs(difference) <= 1, `"${text}": its ${measures[index]} is ${difference} px off the PDF's`);
    });
  }
  console.log(`# ${inks.length} texts at ${dpi} dpi; offsets ${offsets.join(', ')} px, the largest difference beside them ${worst} px`);
});

// A request made outside the browser, with exactly the headers given.
async function request(method, pathname, headers, body) {
  const http = await import('node:http');
  const url = new URL(origin);
  return new Promise((resolve, reject) => {
    const call = http.request({ host: url.hostname, port: url.port, method, path: pathname, headers, setHost: false }, (response) => {
      let text = '';
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, text }));
    });
    call.on('error', reject);
    if (body !== undefined) call.write(body);
    call.end();
  });
}

test('requests without the token, with another Host or origin, or naming a path are refused', async () => {
  const host = new URL(origin).host;
  const cookie = `kavrelin_designer_${new URL(origin).port}=${token}`;
  const json = { Host: host, Cookie: cookie, 'Content-Type': 'application/json' };
  const small = JSON.stringify({ template: { kavrelin_template: 1 } });
  const evil = path.join(folder, 'evil.json');
  const cases = [
    ['no token', 'GET', '/api/session', { Host: host }, undefined, 403],
    ['a wrong token', 'GET', '/?token=0123', { Host: host }, undefined, 403],
    ['a wrong cookie', 'GET', '/api/session', { Host: host, Cookie: `${cookie.split('=')[0]}=0123` }, undefined, 403],
    ['a rebinding host name', 'GET', '/api/session', { Host: `designer.example:${new URL(origin).port}`, Cookie: cookie }, undefined, 421],
    ['localhost', 'GET', '/api/session', { Host: `localhost:${new URL(origin).port}`, Cookie: cookie }, undefined, 421],
    ['another origin', 'POST', '/api/check', { ...json, Origin: 'http://designer.example' }, small, 403],
    ['another site', 'POST', '/api/check', { ...json, 'Sec-Fetch-Site': 'cross-site' }, small, 403],
    ['a form post', 'POST', '/api/save', { ...json, 'Content-Type': 'text/plain' }, small, 415],
    ['a file to save to', 'POST', '/api/save', json, JSON.stringify({ template: { kavrelin_template: 1 }, file: evil }), 400],
    ['SQL to run', 'POST', '/api/data', json, JSON.stringify({ member: '1001', sql: 'SELECT 1' }), 400],
    ['a query id past 32 bits', 'POST', '/api/data', json, '{"member": "1001", "sql": 4294967297}', 400],
    ['a member number past 32 bits', 'POST', '/api/data', json, '{"member": 4294967296}', 400],
    ['a path to read', 'GET', '/..%2f..%2f..%2fetc%2fpasswd', { Host: host, Cookie: cookie }, undefined, 404],
    ['a path to read', 'GET', '/font/..%2f..%2fetc%2fpasswd', { Host: host, Cookie: cookie }, undefined, 404],
  ];
  for (const [what, method, pathname, headers, body, status] of cases) {
    const answer = await request(method, pathname, headers, body);
    assert.equal(answer.status, status, `${what}: ${method} ${pathname} answered ${answer.status} ${answer.text}`);
  }
  assert.throws(() => readFileSync(evil), /ENOENT/, 'a file was written where the request said');
  // The same session with its own headers is served.
  assert.equal((await request('GET', '/api/session', { Host: host, Cookie: cookie })).status, 200);
});

test('a sub-report linked to each member shows that member\'s addresses, placed by mouse', async () => {
  await page.locator('#bands li[data-band="template.detail"]').click();
  await page.getByRole('button', { name: 'Sub-report' }).click();
  await settle();
  const subReport = 'template.detail.components[3]';
  assert.equal(await page.locator('#selected-path').textContent(), subReport);
  await page.locator('#panel input[data-key="top_um"]').fill('6');
  await page.locator('#panel input[data-key="top_um"]').press('Tab');
  await settle();
  await page.locator('#panel button', { hasText: '+ link' }).click();
  await settle();
  await dropField('adresler.ADRESSATIRI1', `${subReport}.detail`, 10, 0);
  assert.deepEqual(await faults(), []);
  const saved = await page.$$eval('#paper svg text', (texts) => texts.map((text) => text.textContent));
  // Each member's own first address line under it: 1001 and 1003 have
  // several, 1002 one, 1004 none.
  const page1 = saved.join('\n');
  const after = (member) => page1.indexOf(member);
  for (const [member, line] of [['1001', 'Atatürk Bulvarı No: 112'], ['1002', 'Kıbrıs Şehitleri Caddesi No: 41'],
    ['1003', 'İvedik OSB 1354. Cadde No: 22']]) {
    assert.ok(page1.indexOf(line) > after(member), `"${line}" is not under ${member}:\n${page1}`);
  }
});

test('a component dragged onto another band moves into it, and keys move, resize, copy and delete it', async () => {
  const label = page.locator('.box[data-path="template.page_header.components[0]"]').first();
  const summaryBefore = await page.locator('[data-add-band="template.summary"]').count();
  if (summaryBefore) {
    await page.locator('[data-add-band="template.summary"]').click();
    await settle();
  }
  const summary = page.locator('.band[data-band="template.summary"]').first();
  const box = await summary.boundingBox();
  // A name typed in the panel and not yet entered: the press on the page
  // enters it (and redraws the outlines) as the drag starts.
  await label.click();
  await page.locator('#panel input[data-key="name"]').fill('caption');
  const from = await label.boundingBox();
  // Grabbed clear of its handles.
  await page.mouse.move(from.x + 12, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + 60, box.y + 5, { steps: 5 });
  await page.mouse.up();
  await settle();
  const moved = await page.locator('#selected-path').textContent();
  assert.equal(moved, 'template.summary.components[0]');
  assert.equal(await page.locator('#panel input[data-key="name"]').inputValue(), 'caption');
  const value = async (key) => Number(await page.locator(`#panel input[data-key="${key}"]`).inputValue());
  const left = await value('left_um');
  // Where it fell: grabbed 12 px in, let go 60 px into the band, on the grid.
  const grid = Number(await page.locator('#grid').inputValue()) / 1000;
  assert.equal(left, Math.round((60 - 12) / await millimetres() / grid) * grid, 'the label did not land where it was dropped');
  await page.locator('#sheet-scroll').focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Shift+ArrowDown');
  await settle();
  assert.equal(await value('left_um'), left + grid);
  await page.keyboard.press('Control+d');
  await settle();
  assert.equal(await page.locator('#selected-path').textContent(), 'template.summary.components[1]');
  await page.keyboard.press('Delete');
  await settle();
  assert.equal(await page.locator('.box[data-path="template.summary.components[1]"]').count(), 0);
  await page.keyboard.press('Control+z');
  await settle();
  assert.equal(await page.locator('.box[data-path="template.summary.components[1]"]').count(), 1);
  await page.keyboard.press('Control+y');
  await settle();
  assert.equal(await page.locator('.box[data-path="template.summary.components[1]"]').count(), 0);
  assert.deepEqual(pageErrors, []);
});

test('the rows\' order and a component\'s condition are set in the panel', async () => {
  const memberNumbers = async () => (await page.$$eval('#paper svg text', (texts) => texts.map((text) => text.textContent)))
    .filter((text) => /^100\d$/.test(text));
  await page.locator('#bands li[data-band="template"]').click();
  await page.locator('#panel button', { hasText: '+ key' }).click();
  await settle();
  await page.locator('#panel select[data-key="sort[0].field"]').selectOption('KURUMNO');
  await settle();
  await page.locator('#panel input[data-key="sort[0].descending"]').check();
  await settle();
  // Still grouped by region (the group field first), each group largest first.
  assert.deepEqual(await memberNumbers(), ['1004', '1002', '1001', '1003']);
  await page.locator('.box[data-path="template.detail.components[0]"]').first().click();
  await page.locator('#panel select[data-key="visible_when.pipeline"]').selectOption('Pip_Rapor');
  await settle();
  await page.locator('#panel select[data-key="visible_when.field"]').selectOption('KURUMNO');
  await settle();
  await page.locator('#panel select[data-key="visible_when.test"]').selectOption('equals');
  await settle();
  await page.locator('#panel input[data-key="visible_when.value"]').fill('1002');
  await page.locator('#panel input[data-key="visible_when.value"]').press('Enter');
  await settle();
  assert.deepEqual(await faults(), []);
  assert.deepEqual(await memberNumbers(), ['1002']);
});

test('the page is paged through, zoomed, and laid out for another member', async () => {
  await page.locator('#bands li[data-band="template.detail"]').click();
  await page.locator('#panel input[data-key="height_um"]').fill('80');
  await page.locator('#panel input[data-key="height_um"]').press('Enter');
  await settle();
  assert.match(await page.locator('#page-label').textContent(), /^page 1 \/ [2-9]$/);
  await page.locator('#page-next').click();
  await settle();
  assert.match(await page.locator('#page-label').textContent(), /^page 2 \//);
  const width = (await page.locator('#sheet').boundingBox()).width;
  await page.locator('#zoom-in').click();
  assert.ok((await page.locator('#sheet').boundingBox()).width > width * 1.2, 'zoom in did not grow the page');
  await page.locator('#zoom-out').click();
  await page.locator('#member').fill('1003');
  await page.locator('#use-data').click();
  await settle();
  await page.locator('#page-previous').click();
  await settle();
  const texts = await page.$$eval('#paper svg text', (items) => items.map((item) => item.textContent));
  assert.ok(!texts.includes('Karadeniz Tekstil Sanayi ve Ticaret A.Ş.'), 'member 1001 is still listed from 1003 on');
  assert.ok(texts.includes('Anadolu Makine İmalat A.Ş.'), `1003 is not listed: ${texts.join(' | ')}`);
});

test('a barcode and a picture from a file the author picks print on the page', async () => {
  await page.locator('#bands li[data-band="template.summary"]').click();
  await page.getByRole('button', { name: 'Barcode' }).click();
  await settle();
  assert.deepEqual(await faults(), []);
  const logo = path.join(folder, 'logo.png');
  execFileSync('/usr/bin/python3', ['-c', `from PIL import Image; Image.new('RGB', (40, 20), (200, 30, 30)).save(${JSON.stringify(logo)})`]);
  await page.locator('#bands li[data-band="template.summary"]').click();
  await page.getByRole('button', { name: 'Picture', exact: true }).click();
  await settle();
  await page.locator('#panel input[data-key="data"]').setInputFiles(logo);
  // The browser reads the file first, then the edit goes to the server.
  await page.waitForFunction((bytes) => document.querySelector('#panel .sample')?.textContent === `${bytes} bytes`,
    readFileSync(logo).length);
  await settle();
  assert.deepEqual(await faults(), []);
  const picture = await page.$eval('#paper svg image', (image) => image.getAttribute('href'));
  assert.equal(picture, `data:image/png;base64,${readFileSync(logo).toString('base64')}`);
  // The chamber's logo from the store (rb_resim), chosen by key, replaces
  // the embedded picture: the file keeps the key alone.
  const chamber = readFileSync(new URL('../../../store/images/oda-logo.png', import.meta.url));
  await page.locator('#panel select[data-key="key"]').selectOption('ODA_LOGO');
  await settle();
  assert.deepEqual(await faults(), []);
  const pictures = await page.$$eval('#paper svg image', (images) => images.map((image) => image.getAttribute('href')));
  assert.deepEqual(pictures, [`data:image/png;base64,${chamber.toString('base64')}`]);
  const images = (await saved()).summary.components.filter((component) => component.kind === 'image');
  assert.deepEqual(images.map((image) => [image.key, image.data]), [['ODA_LOGO', undefined]]);
  // The QR code's modules are filled boxes on the page.
  assert.ok(await page.$$eval('#paper svg rect[fill="#000000"]', (rects) => rects.length) > 20);
});

// The file as the designer saves it now (Ctrl+S).
async function saved() {
  await page.locator('#sheet-scroll').focus();
  await page.keyboard.press('Control+s');
  await settle();
  return JSON.parse(readFileSync(listFile, 'utf8'));
}

test('three labels framed by the mouse are aligned, sized and made bold in a step each, and undone a step at a time', async () => {
  await page.locator('#grid').selectOption('1000');
  await page.locator('[data-add-band="template.title"]').click();
  await settle();
  await page.locator('#panel input[data-key="height_um"]').fill('30');
  await page.locator('#panel input[data-key="height_um"]').press('Enter');
  await settle();
  const mm = await millimetres();
  const title = await band('template.title');
  // Three labels where the band is clicked, 30, 50 and 20 mm wide.
  for (const [x, y, width] of [[10, 2, 30], [40, 10, 50], [25, 18, 20]]) {
    // The position is taken inside the outline's 1 px border.
    await title.click({ position: { x: x * mm - 1, y: y * mm - 1 } });
    await page.getByRole('button', { name: 'Label', exact: true }).click();
    await settle();
    await page.locator('#panel input[data-key="width_um"]').fill(String(width));
    await page.locator('#panel input[data-key="width_um"]').press('Enter');
    await settle();
  }
  const places = (tree) => tree.title.components.map((label) => [label.left_um, label.top_um, label.width_um, Boolean(label.font?.bold)]);
  const before = [[10000, 2000, 30000, false], [40000, 10000, 50000, false], [25000, 18000, 20000, false]];
  assert.deepEqual(places(await saved()), before);
  // The ruler's first centimetre is where the label 10 mm into the band begins.
  const tick = await page.locator('#overlay .ruler.across [data-mm="10"]').boundingBox();
  const first = await page.locator('.box[data-path="template.title.components[0]"]').boundingBox();
  assert.ok(Math.abs(tick.x - first.x) <= 1, `the ruler's 1 cm is at ${tick.x} px, the label at ${first.x} px`);
  // A frame drawn from the band's empty corner across all three.
  const corner = await title.boundingBox();
  await page.mouse.move(corner.x + 2 * mm, corner.y + mm);
  await page.mouse.down();
  await page.mouse.move(corner.x + 95 * mm, corner.y + 27 * mm, { steps: 8 });
  await page.mouse.up();
  const three = ['template.title.components[0]', 'template.title.components[1]', 'template.title.components[2]'];
  assert.equal(await page.locator('#selected-path').textContent(), three.join(', '));
  assert.equal(await page.locator('#overlay .box.selected').count(), 3);
  // Left edges by the keyboard, the widths from the toolbar, bold in the panel.
  await page.locator('#sheet-scroll').focus();
  await page.keyboard.press('Control+Shift+ArrowLeft');
  await settle();
  await page.getByRole('button', { name: 'Same width' }).click();
  await settle();
  await page.locator('#panel input[data-key="font.bold"]').check();
  await settle();
  const aligned = [[10000, 2000, 30000, true], [10000, 10000, 30000, true], [10000, 18000, 30000, true]];
  assert.deepEqual(places(await saved()), aligned);
  await screenshot('designer-align.png');
  const check = spawnSync(tool, ['template', 'check', store, '5', listFile, '--member', '1001'], { encoding: 'utf8' });
  assert.equal(check.status, 0, `template check: ${check.stdout}${check.stderr}`);
  // Each undo takes back one step, for all three at once.
  const steps = [
    [[10000, 2000, 30000, false], [10000, 10000, 30000, false], [10000, 18000, 30000, false]],
    [[10000, 2000, 30000, false], [10000, 10000, 50000, false], [10000, 18000, 20000, false]],
    before,
  ];
  for (const expected of steps) {
    await page.locator('#sheet-scroll').focus();
    await page.keyboard.press('Control+z');
    await settle();
    assert.deepEqual(places(await saved()), expected);
  }
  // Still all three selected; Shift+click takes one out, Escape the rest.
  await page.locator('.box[data-path="template.title.components[1]"]').click({ modifiers: ['Shift'] });
  assert.equal(await page.locator('#selected-path').textContent(), `${three[0]}, ${three[2]}`);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#selected-path').textContent(), 'template.title');
  assert.equal(await page.locator('#overlay .box.selected').count(), 0);
  assert.deepEqual(pageErrors, []);
});

test('a label is resized from its top left handle, no smaller than a millimetre, and undone', async () => {
  const label = 'template.title.components[2]';
  await page.locator(`.box[data-path="${label}"]`).click();
  const mm = await millimetres();
  const place = async () => Promise.all(['left_um', 'top_um', 'width_um', 'height_um']
    .map(async (key) => Number(await page.locator(`#panel input[data-key="${key}"]`).inputValue())));
  assert.deepEqual(await place(), [25, 18, 20, 5]);
  // Returns what the status line says while the mouse is still held.
  const drag = async (dx, dy) => {
    const handle = await page.locator(`.box[data-path="${label}"] .handle[data-handle="nw"]`).boundingBox();
    const x = handle.x + handle.width / 2;
    const y = handle.y + handle.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx * mm, y + dy * mm, { steps: 6 });
    const status = await page.locator('#status').textContent();
    await page.mouse.up();
    await settle();
    return status;
  };
  // Out by 4 mm and up by 2: the right and bottom edges stay at 45 and 23 mm.
  assert.equal(await drag(-4, -2), 'left 21 mm, top 16 mm, 24 × 7 mm');
  assert.deepEqual(await place(), [21, 16, 24, 7]);
  // Far past the other corner: a millimetre square at that corner.
  await drag(40, 20);
  assert.deepEqual(await place(), [44, 22, 1, 1]);
  await page.locator('#sheet-scroll').focus();
  await page.keyboard.press('Control+z');
  await settle();
  assert.deepEqual(await place(), [21, 16, 24, 7]);
  await page.keyboard.press('Control+z');
  await settle();
  assert.deepEqual(await place(), [25, 18, 20, 5]);
});

test('the align, size and spacing tools go by the first selected; several move, duplicate and delete together', async () => {
  const labels = [0, 1, 2].map((index) => `template.title.components[${index}]`);
  // The middle label, 7 mm high, selected first; then the others by Shift+click
  // (which also ends the typing: the height typed is kept).
  await page.locator(`.box[data-path="${labels[1]}"]`).click();
  await page.locator('#panel input[data-key="height_um"]').fill('7');
  await page.locator(`.box[data-path="${labels[0]}"]`).click({ modifiers: ['Shift'] });
  await page.locator(`.box[data-path="${labels[2]}"]`).click({ modifiers: ['Control'] });
  assert.equal(await page.locator('#selected-path').textContent(), [labels[1], labels[0], labels[2]].join(', '));
  const places = (tree) => tree.title.components.map((label) => [label.left_um, label.top_um, label.width_um, label.height_um]
    .map((um) => um / 1000));
  const before = [[10, 2, 30, 5], [40, 10, 50, 7], [25, 18, 20, 5]];
  assert.deepEqual(places(await saved()), before);
  // Each tool by its key, against the middle label at 40, 10 (50 × 7 mm); undone after.
  const cases = [
    ['Control+Shift+ArrowLeft', [[40, 2, 30, 5], [40, 10, 50, 7], [40, 18, 20, 5]]],
    ['Control+Shift+ArrowRight', [[60, 2, 30, 5], [40, 10, 50, 7], [70, 18, 20, 5]]],
    ['Control+Shift+ArrowUp', [[10, 10, 30, 5], [40, 10, 50, 7], [25, 10, 20, 5]]],
    ['Control+Shift+ArrowDown', [[10, 12, 30, 5], [40, 10, 50, 7], [25, 12, 20, 5]]],
    ['Control+Shift+H', [[50, 2, 30, 5], [40, 10, 50, 7], [55, 18, 20, 5]]],
    ['Control+Shift+V', [[10, 11, 30, 5], [40, 10, 50, 7], [25, 11, 20, 5]]],
    ['Control+Shift+X', [[10, 2, 50, 5], [40, 10, 50, 7], [25, 18, 50, 5]]],
    ['Control+Shift+Y', [[10, 2, 30, 7], [40, 10, 50, 7], [25, 18, 20, 7]]],
    // Equal gaps between neighbours, the outermost two staying: -10 mm across
    // (their widths are more than the span), 2 mm down.
    ['Space evenly across', [[10, 2, 30, 5], [40, 10, 50, 7], [30, 18, 20, 5]]],
    ['Space evenly down', [[10, 2, 30, 5], [40, 9, 50, 7], [25, 18, 20, 5]]],
    // Moved together by a grid step, and by the mouse 5 mm right and 1 mm down.
    ['ArrowRight', [[11, 2, 30, 5], [41, 10, 50, 7], [26, 18, 20, 5]]],
    ['drag', [[15, 3, 30, 5], [45, 11, 50, 7], [30, 19, 20, 5]]],
  ];
  const mm = await millimetres();
  for (const [key, expected] of cases) {
    await page.locator('#sheet-scroll').focus();
    if (key.startsWith('Space')) {
      await page.getByRole('button', { name: key }).click();
    } else if (key === 'drag') {
      const grabbed = await page.locator(`.box[data-path="${labels[2]}"]`).boundingBox();
      await page.mouse.move(grabbed.x + 5, grabbed.y + 5);
      await page.mouse.down();
      await page.mouse.move(grabbed.x + 5 + 5 * mm, grabbed.y + 5 + mm, { steps: 6 });
      await page.mouse.up();
    } else {
      await page.keyboard.press(key);
    }
    await settle();
    assert.deepEqual(places(await saved()), expected, key);
    await page.keyboard.press('Control+z');
    await settle();
  }
  assert.deepEqual(places(await saved()), before);
  // Duplicated together (the copies selected), then deleted together.
  await page.keyboard.press('Control+d');
  await settle();
  const copies = [3, 4, 5].map((index) => `template.title.components[${index}]`);
  assert.equal(await page.locator('#selected-path').textContent(), copies.join(', '));
  assert.deepEqual(places(await saved()).slice(3), [[41, 11, 50, 7], [11, 3, 30, 5], [26, 19, 20, 5]]);
  await page.keyboard.press('Delete');
  await settle();
  assert.deepEqual(places(await saved()), before);
  assert.deepEqual(pageErrors, []);
});

test('a stored query picked from the store\'s list lays the page out on its rows', async () => {
  // The members' names (their numbers print for 1002 alone, since the
  // condition set above).
  const names = ['Anadolu Makine İmalat A.Ş.', 'Boğaziçi Lojistik ve Dış Ticaret Ltd. Şti.'];
  const members = async () => (await page.$$eval('#paper svg text', (texts) => texts.map((text) => text.textContent)))
    .filter((text) => names.includes(text)).sort();
  const list = page.locator('#sql-list');
  assert.equal(await list.inputValue(), '3');
  assert.ok(await page.locator('#sql').isHidden(), 'the typed id is shown beside a listed query');
  const offered = await list.locator('option').evaluateAll((options) => options.map((option) => [option.value, option.textContent, option.title]));
  assert.deepEqual(offered, [
    ['1', '1 · Üye Bilgileri', 'Üyenin unvanı, vergi ve sicil numarası'],
    ['2', '2 · Faaliyet Belgesi', 'Faaliyet belgesinin üye bilgileri, üyenin logosuyla'],
    ['3', '3 · Üye Listesi', 'Üyeler oda bölgelerine göre, ortak sermayeleriyle'],
    ['other', 'another id…', ''],
  ]);
  // From member 1003 on (the member in the top bar), then 1003 alone.
  assert.deepEqual(await members(), names);
  await list.selectOption('1');
  await settle();
  assert.deepEqual(await members(), [names[0]]);
  assert.ok((await faults()).some((fault) => /ODABOLGEADI/.test(fault)), `no fault for the missing region: ${await faults()}`);
  // An id typed in still works.
  await list.selectOption('other');
  await page.locator('#sql').fill('3');
  await page.locator('#use-data').click();
  await settle();
  assert.equal(await list.inputValue(), '3');
  assert.deepEqual(await members(), names);
  assert.deepEqual(await faults(), []);
  assert.deepEqual(pageErrors, []);
});

test('components copied in one designer paste into another, with another template; cut; Ctrl+wheel zooms', async () => {
  await page.locator('#bands li[data-band="template.title"]').click();
  await page.locator('#sheet-scroll').focus();
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+c');
  // The designer the --open check started, on a file of its own.
  const other = await context.newPage();
  other.on('pageerror', (error) => pageErrors.push(error.message));
  await other.goto(process.env.DESIGNER_OPEN_ADDRESS);
  const settled = () => other.waitForFunction(() => document.body.dataset.pending === '0');
  await settled();
  await other.locator('[data-add-band="template.title"]').click();
  await settled();
  await other.locator('#sheet-scroll').focus();
  await other.keyboard.press('Control+v');
  await settled();
  assert.equal(await other.locator('#selected-path').textContent(),
    [0, 1, 2].map((index) => `template.title.components[${index}]`).join(', '));
  await other.keyboard.press('Control+s');
  await settled();
  const copied = JSON.parse(readFileSync(path.join(folder, 'open.json'), 'utf8'));
  // One grid step (1 mm) down and right of where they were.
  assert.deepEqual(copied.title.components.map((label) => [label.kind, label.left_um, label.top_um, label.width_um, label.height_um]),
    [['label', 11000, 3000, 30000, 5000], ['label', 41000, 11000, 50000, 7000], ['label', 26000, 19000, 20000, 5000]]);
  // Cut (gone from the band, one undo step) and pasted back a grid step on.
  await other.keyboard.press('Control+x');
  await settled();
  assert.equal(await other.locator('#overlay .box').count(), 0);
  await other.keyboard.press('Control+v');
  await settled();
  await other.keyboard.press('Control+s');
  await settled();
  assert.deepEqual(JSON.parse(readFileSync(path.join(folder, 'open.json'), 'utf8')).title.components.map((label) => label.left_um),
    [12000, 42000, 27000]);
  // Ctrl+wheel zooms the page.
  const sheet = await other.locator('#sheet-scroll').boundingBox();
  await other.mouse.move(sheet.x + sheet.width / 2, sheet.y + sheet.height / 2);
  await other.keyboard.down('Control');
  await other.mouse.wheel(0, -100);
  await other.keyboard.up('Control');
  await other.waitForFunction(() => document.querySelector('#zoom-label').textContent === '125%');
  await other.close();
  assert.deepEqual(pageErrors, []);
});
