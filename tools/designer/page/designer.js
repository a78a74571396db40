// The designer's page: the template tree being edited, its history, and the
// views of it (the page as the server lays it out, with every band and
// component outlined over it; the band tree; the data tree; the property
// panel; the faults). Every edit replaces the tree, is kept for undo, and is
// sent whole to the server, which answers with the faults and the page.
import {
  componentKeys, componentBands, bandKeys, groupKeys, templateKeys, pageKeys, marginKeys,
  fontFamilies, newComponent, conditionTests, collations,
} from './schema.js';

const $ = (selector) => document.querySelector(selector);
const zooms = [0.5, 0.75, 1, 1.25, 1.5, 2, 3];
const bandNames = {
  title: 'Title', page_header: 'Page header', detail: 'Detail', page_footer: 'Page footer',
  summary: 'Summary', header: 'Header', footer: 'Footer',
};

const state = {
  doc: null,          // the template tree
  history: [],        // JSON texts, oldest first
  at: -1,             // the history entry shown
  selected: 'template',  // the component, band, group or report the panel shows
  selection: [],      // the selected components' paths, the first one first
  page: 0,
  zoom: 2,            // index into zooms
  answer: null,       // the server's last check
  opening: null,
  sequence: 0,        // of checks sent; a late answer to an older one is dropped
  insertAt: null,     // {band, left_um, top_um}: where the last click in a band was
  dragging: null,
  framing: null,      // the frame being drawn round components
};

// ---- paths: "template.groups[0].footer.components[1]" ----------------------

function steps(path) {
  const result = [];
  const pattern = /\.([a-z_]+)|\[(\d+)\]/g;
  let match;
  const rest = path.slice('template'.length);
  while ((match = pattern.exec(rest))) result.push(match[1] !== undefined ? match[1] : Number(match[2]));
  return result;
}

function at(doc, path) {
  let value = doc;
  for (const step of steps(path)) {
    if (value == null) return undefined;
    value = value[step];
  }
  return value;
}

// "…components[3]" → {band: "…", index: 3}; null when path is no component.
function componentPlace(path) {
  const match = /^(.*)\.components\[(\d+)\]$/.exec(path);
  return match ? { band: match[1], index: Number(match[2]) } : null;
}

function isComponent(path) { return componentPlace(path) !== null; }

function bandOf(path) {
  const placeOf = componentPlace(path);
  if (placeOf) return placeOf.band;
  const value = at(state.doc, path);
  return value && Array.isArray(value.components) ? path : null;
}

function mainPipeline() { return state.doc.main_pipeline || 'Pip_Rapor'; }

// ---- history ----------------------------------------------------------------

function commit(next, keepSelected) {
  state.history.splice(state.at + 1);
  state.history.push(JSON.stringify(next));
  state.at = state.history.length - 1;
  state.doc = next;
  keepSelection();
  if (!keepSelected && state.selected !== 'template' && at(next, state.selected) === undefined)
    state.selected = 'template';
  refresh();
  check();
}

function edit(change) {
  const next = structuredClone(state.doc);
  change(next);
  commit(next, true);
}

function travel(offset) {
  const target = state.at + offset;
  if (target < 0 || target >= state.history.length) return;
  state.at = target;
  state.doc = JSON.parse(state.history[target]);
  keepSelection();
  if (at(state.doc, state.selected) === undefined) state.selected = 'template';
  refresh();
  check();
}

// ---- the server ---------------------------------------------------------------

async function post(path, body) {
  const response = await fetch(path, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
  });
  let answer = {};
  try { answer = await response.json(); } catch { answer = { error: `${response.status} ${response.statusText}` }; }
  return { status: response.status, answer };
}

async function check() {
  const sequence = ++state.sequence;
  // Tests and scripts wait for "0": the page shows the answer to its latest edit.
  document.body.dataset.pending = '1';
  const { status, answer } = await post('/api/check', { template: state.doc, page: state.page });
  if (sequence !== state.sequence) return;
  document.body.dataset.pending = '0';
  if (status !== 200) return say(answer.error || 'the check failed', true);
  state.answer = answer;
  state.page = answer.page;
  drawPage();
  drawFaults();
  drawBandTree();
  drawPanel();
  const count = answer.faults.length;
  say(`checked and laid out in ${answer.elapsed_ms.toFixed(0)} ms · ${count === 0 ? 'no faults' : count + (count === 1 ? ' fault' : ' faults')}`, count > 0);
}

function say(text, bad) {
  const status = $('#status');
  status.textContent = text;
  status.classList.toggle('bad', Boolean(bad));
}

// ---- faults -------------------------------------------------------------------

function faultsAt(path) {
  if (!state.answer) return [];
  return state.answer.faults.filter((fault) => fault.path === path || fault.path.startsWith(path + '.'));
}

// The deepest component (else band) of the tree that a fault's path names.
function ownerOf(faultPath) {
  let best = 'template';
  let match;
  const pattern = /\.components\[\d+\]/g;
  while ((match = pattern.exec(faultPath))) {
    const candidate = faultPath.slice(0, match.index + match[0].length);
    if (at(state.doc, candidate) !== undefined) best = candidate;
  }
  if (best === 'template') {
    const band = /^template\.(title|page_header|detail|page_footer|summary|groups\[\d+\](\.(header|footer))?)/.exec(faultPath);
    if (band && at(state.doc, band[0]) !== undefined) best = band[0];
  }
  return best;
}

function drawFaults() {
  const list = $('#faults');
  list.replaceChildren();
  for (const fault of state.answer.faults) {
    const item = document.createElement('li');
    const where = document.createElement('code');
    where.textContent = fault.path || 'the run';
    item.append(where, `: ${fault.reason}`);
    item.dataset.path = fault.path;
    item.addEventListener('click', () => select(ownerOf(fault.path)));
    list.append(item);
  }
  if (state.answer.faults.length === 0) {
    const item = document.createElement('li');
    item.className = 'ok';
    item.textContent = 'The template loads and fits the store.';
    list.append(item);
  }
}

// ---- the page and its outlines ----------------------------------------------------

function pxPerUm() { return zooms[state.zoom] * 96 / 25400; }

function drawPage() {
  const answer = state.answer;
  if (!answer || !answer.svg) return;
  const scale = pxPerUm();
  const sheet = $('#sheet');
  sheet.style.width = `${answer.page_width_um * scale}px`;
  sheet.style.height = `${answer.page_height_um * scale}px`;
  $('#paper').innerHTML = answer.svg;
  $('#page-label').textContent = `page ${answer.page + 1} / ${answer.page_count}`;
  $('#zoom-label').textContent = `${Math.round(zooms[state.zoom] * 100)}%`;
  drawOutlines();
}

function box(className, left, top, width, height) {
  const element = document.createElement('div');
  element.className = className;
  const scale = pxPerUm();
  element.style.left = `${left * scale}px`;
  element.style.top = `${top * scale}px`;
  element.style.width = `${Math.max(width * scale, 4)}px`;
  element.style.height = `${Math.max(height * scale, 4)}px`;
  return element;
}

function drawOutlines() {
  const overlay = $('#overlay');
  overlay.replaceChildren();
  if (!state.answer) return;
  const selectedBand = bandOf(state.selected);
  const labelled = new Set();
  for (const place of state.answer.bands) {
    const band = at(state.doc, place.path);
    if (!band) continue;
    const outline = box('band', place.left_um, place.top_um, place.width_um, place.height_um);
    outline.dataset.band = place.path;
    const down = document.createElement('div');
    down.className = 'ruler down';
    down.style.backgroundImage = ticks('bottom');
    outline.append(down);
    if (place.path === state.selected) outline.classList.add('selected');
    if (!labelled.has(place.path)) {
      const label = document.createElement('span');
      label.className = 'band-label';
      label.textContent = shortBandLabel(place.path);
      label.title = bandLabel(place.path);
      outline.append(label);
      labelled.add(place.path);
    }
    outline.addEventListener('pointerdown', (event) => {
      if (event.target !== outline) return;
      const scale = pxPerUm();
      const rect = outline.getBoundingClientRect();
      state.insertAt = {
        band: place.path,
        left_um: snap((event.clientX - rect.left) / scale),
        top_um: snap((event.clientY - rect.top) / scale),
      };
      takeFocus();
      // Dragged on, a frame selects the components it touches.
      const additive = event.shiftKey || event.ctrlKey || event.metaKey;
      if (!additive) select(place.path);
      startFrame(event, additive);
    });
    outline.addEventListener('dragover', (event) => {
      if (event.dataTransfer.types.includes('text/x-kavrelin-field')) event.preventDefault();
    });
    outline.addEventListener('drop', (event) => dropField(event, place.path, outline));
    overlay.append(outline);
    (band.components || []).forEach((component, index) => {
      const path = `${place.path}.components[${index}]`;
      const element = box('box', place.left_um + (component.left_um || 0), place.top_um + (component.top_um || 0),
        component.width_um || 0, component.height_um || 0);
      element.dataset.path = path;
      element.title = describe(component);
      const faults = faultsAt(path);
      if (faults.length) {
        element.classList.add('fault');
        element.title += '\n' + faults.map((fault) => `${fault.path}: ${fault.reason}`).join('\n');
      }
      if (state.selection.includes(path)) {
        element.classList.add('selected');
        if (state.selection.length > 1 && state.selection[0] === path) element.classList.add('first');
      }
      // One selected component has a handle at each corner and edge.
      if (state.selection.length === 1 && state.selection[0] === path) {
        for (const edges of ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']) {
          const handle = document.createElement('div');
          handle.className = `handle ${edges}`;
          handle.dataset.handle = edges;
          element.append(handle);
          handle.addEventListener('pointerdown', (event) => startDrag(event, path, edges));
        }
      }
      element.addEventListener('pointerdown', (event) => {
        if (event.target.classList.contains('handle')) return;
        startDrag(event, path, 'move');
      });
      overlay.append(element);
    });
    if (selectedBand === place.path && !isComponent(state.selected)) outline.classList.add('selected');
  }
  drawRuler(overlay);
}

// Ticks each millimetre (when they are 3 px apart or more), each 5 mm and
// each centimetre, as background layers (the lengths are in the style sheet).
function ticks(direction) {
  const millimetre = pxPerUm() * 1000;
  const layer = (every) => `repeating-linear-gradient(to ${direction}, #4a5468 0 1px, transparent 1px ${every}px)`;
  return [millimetre >= 3 ? layer(millimetre) : 'none', layer(5 * millimetre), layer(10 * millimetre)].join(', ');
}

// The ruler across the page's top, in centimetres from where the bands
// start (the left margin), as the panel's Left counts.
function drawRuler(overlay) {
  const bands = state.answer.bands;
  if (!bands.length) return;
  const scale = pxPerUm();
  const origin = Math.min(...bands.map((place) => place.left_um));
  const ruler = document.createElement('div');
  ruler.className = 'ruler across';
  ruler.style.left = `${origin * scale}px`;
  ruler.style.width = `${(state.answer.page_width_um - origin) * scale}px`;
  ruler.style.backgroundImage = ticks('right');
  for (let mm = 10; mm * 1000 < state.answer.page_width_um - origin; mm += 10) {
    const label = document.createElement('span');
    label.textContent = String(mm / 10);
    label.dataset.mm = String(mm);
    label.style.left = `${mm * 1000 * scale}px`;
    ruler.append(label);
  }
  overlay.append(ruler);
}

function describe(component) {
  switch (component.kind) {
    case 'label': return `label "${component.text || ''}"`;
    case 'field': return `field ${component.pipeline}.${component.field}`;
    case 'aggregate': return `${component.function} ${component.field ? component.pipeline + '.' + component.field : component.pipeline}`;
    case 'variable': return `variable ${component.variable}`;
    case 'subreport': return `sub-report ${component.pipeline}`;
    case 'barcode': return `${component.symbology} ${component.field ? component.pipeline + '.' + component.field : component.text || ''}`;
    case 'field_image': return `picture ${component.pipeline}.${component.field}`;
    case 'image': return component.key ? `picture ${component.key}` : 'picture';
    case 'memo': return `memo "${(component.text || '').slice(0, 30)}"`;
    default: return component.kind || 'component';
  }
}

// What fits beside the page: groups by number.
function shortBandLabel(path) {
  const group = /^template\.groups\[(\d+)\]\.(header|footer)$/.exec(path);
  return group ? `Group ${Number(group[1]) + 1} ${group[2]}` : bandLabel(path);
}

function bandLabel(path) {
  const group = /^template\.groups\[(\d+)\]\.(header|footer)$/.exec(path);
  if (group) {
    const value = state.doc.groups[Number(group[1])];
    return `${group[2] === 'header' ? 'Group header' : 'Group footer'} ${value.field || ''}`;
  }
  const last = /\.([a-z_]+)$/.exec(path)[1];
  return bandNames[last] || last;
}

function snap(um) {
  const grid = Number($('#grid').value);
  return Math.max(0, Math.round(um / grid) * grid);
}

function gridStep(um) {
  const grid = Number($('#grid').value);
  return Math.round(um / grid) * grid;
}

// Where each selected component is, as the drag or key started from.
function placesOf(paths) {
  return paths.map((path) => {
    const component = at(state.doc, path);
    return {
      path, left: component.left_um || 0, top: component.top_um || 0,
      width: component.width_um || 0, height: component.height_um || 0,
    };
  });
}

// Several components moved by one offset, which stops where the first of
// them reaches its band's edge, so they keep their places to each other.
function movedBy(items, dx, dy) {
  const x = Math.max(dx, -Math.min(...items.map((item) => item.left)));
  const y = Math.max(dy, -Math.min(...items.map((item) => item.top)));
  return items.map((item) => ({ left_um: item.left + x, top_um: item.top + y }));
}

// The smallest a component is resized to (or its own size, when smaller:
// a line has no height).
const smallestUm = 1000;

// A component resized from a handle: "e", "se", "n", … name the edges
// that move; the others stay where they are.
function resizedBy(item, edges, dx, dy) {
  const result = {};
  const narrowest = Math.min(item.width, smallestUm);
  const lowest = Math.min(item.height, smallestUm);
  if (edges.includes('w')) {
    const left = Math.min(Math.max(0, item.left + dx), item.left + item.width - narrowest);
    Object.assign(result, { left_um: left, width_um: item.width + item.left - left });
  } else if (edges.includes('e')) {
    result.width_um = Math.max(narrowest, item.width + dx);
  }
  if (edges.includes('n')) {
    const top = Math.min(Math.max(0, item.top + dy), item.top + item.height - lowest);
    Object.assign(result, { top_um: top, height_um: item.height + item.top - top });
  } else if (edges.includes('s')) {
    result.height_um = Math.max(lowest, item.height + dy);
  }
  return result;
}

// A press on the page ends typing in the panel: the value typed is kept
// (its change is made now, before the selection changes) and the keys go
// to the page.
function takeFocus() {
  const typing = document.activeElement;
  if (typing && typing !== document.body && typing.closest('#panel, #bar')) typing.blur();
  $('#sheet-scroll').focus({ preventScroll: true });
}

// mode: "move" (every selected component), or the handle's edges (the one
// selected component).
function startDrag(event, path, mode) {
  event.preventDefault();
  event.stopPropagation();
  // Measured first: ending the typing may redraw the outlines.
  const grabbed = event.currentTarget.closest('.box').getBoundingClientRect();
  takeFocus();
  if (mode === 'move' && (event.shiftKey || event.ctrlKey || event.metaKey)) {
    toggle(path);
    return;
  }
  const inSelection = mode === 'move' && state.selection.includes(path);
  if (!inSelection) select(path);
  const scale = pxPerUm();
  state.dragging = {
    path, mode, x: event.clientX, y: event.clientY, items: placesOf(mode === 'move' ? state.selection : [path]),
    grabLeft: (event.clientX - grabbed.left) / scale, grabTop: (event.clientY - grabbed.top) / scale,
    moved: false, results: null, inSelection,
  };
  window.addEventListener('pointermove', onDrag);
  window.addEventListener('pointerup', endDrag, { once: true });
}

function onDrag(event) {
  const drag = state.dragging;
  if (!drag) return;
  const scale = pxPerUm();
  const dx = gridStep((event.clientX - drag.x) / scale);
  const dy = gridStep((event.clientY - drag.y) / scale);
  drag.results = drag.mode === 'move' ? movedBy(drag.items, dx, dy) : [resizedBy(drag.items[0], drag.mode, dx, dy)];
  drag.moved = drag.moved || Math.abs(event.clientX - drag.x) + Math.abs(event.clientY - drag.y) > 2;
  // Where it goes, in the status line while the mouse is held.
  const first = { ...drag.items[0], ...Object.fromEntries(Object.entries(drag.results[0]).map(([key, um]) => [key.replace('_um', ''), um])) };
  const mm = (um) => (um / 1000).toLocaleString('en', { maximumFractionDigits: 1 });
  say(drag.items.length === 1
    ? `left ${mm(first.left)} mm, top ${mm(first.top)} mm, ${mm(first.width)} × ${mm(first.height)} mm`
    : `${drag.items.length} components, ${mm(first.left - drag.items[0].left)} mm across, ${mm(first.top - drag.items[0].top)} mm down`);
  drag.items.forEach((item, index) => {
    const result = drag.results[index];
    const left = result.left_um ?? item.left;
    const top = result.top_um ?? item.top;
    for (const element of document.querySelectorAll(`.box[data-path="${CSS.escape(item.path)}"]`)) {
      element.style.transform = `translate(${(left - item.left) * scale}px, ${(top - item.top) * scale}px)`;
      if (drag.mode === 'move') continue;
      element.style.width = `${Math.max((result.width_um ?? item.width) * scale, 4)}px`;
      element.style.height = `${Math.max((result.height_um ?? item.height) * scale, 4)}px`;
    }
  });
}

// A path after the component at `removed` left its band: a later sibling
// (or what it holds) is one place earlier.
function shiftedPath(path, removed) {
  const prefix = `${removed.band}.components[`;
  if (!path.startsWith(prefix)) return path;
  const rest = path.slice(prefix.length);
  const index = parseInt(rest, 10);
  return index > removed.index ? `${prefix}${index - 1}${rest.slice(String(index).length)}` : path;
}

function endDrag(event) {
  window.removeEventListener('pointermove', onDrag);
  const drag = state.dragging;
  state.dragging = null;
  if (!drag) return;
  if (!drag.moved || !drag.results) {
    // A click on one of several selected picks that one.
    if (drag.inSelection && state.selection.length > 1) select(drag.path);
    return;
  }
  const from = componentPlace(drag.path);
  // One component dropped over another band moves into it, where it fell.
  const target = drag.mode === 'move' && drag.items.length === 1 && document.elementsFromPoint(event.clientX, event.clientY)
    .find((element) => element.classList.contains('band'));
  if (target && target.dataset.band !== from.band && !target.dataset.band.startsWith(drag.path + '.')) {
    const rect = target.getBoundingClientRect();
    const scale = pxPerUm();
    const left = snap((event.clientX - rect.left) / scale - drag.grabLeft);
    const top = snap((event.clientY - rect.top) / scale - drag.grabTop);
    let index = 0;
    edit((doc) => {
      const band = at(doc, target.dataset.band);
      const [component] = at(doc, from.band).components.splice(from.index, 1);
      Object.assign(component, { left_um: left, top_um: top });
      band.components = band.components || [];
      index = band.components.push(component) - 1;
    });
    select(`${shiftedPath(target.dataset.band, from)}.components[${index}]`);
    return;
  }
  // Every component the drag moved, as one step of the history.
  edit((doc) => drag.items.forEach((item, index) => Object.assign(at(doc, item.path), drag.results[index])));
}

// ---- the frame drawn round components on a band's empty area ------------------------

function startFrame(event, additive) {
  event.preventDefault();
  state.framing = { x: event.clientX, y: event.clientY, kept: additive ? [...state.selection] : [], element: null };
  window.addEventListener('pointermove', onFrame);
  window.addEventListener('pointerup', endFrame, { once: true });
}

function frameArea(frame, event) {
  return {
    left: Math.min(frame.x, event.clientX), top: Math.min(frame.y, event.clientY),
    right: Math.max(frame.x, event.clientX), bottom: Math.max(frame.y, event.clientY),
  };
}

function onFrame(event) {
  const frame = state.framing;
  if (!frame) return;
  if (!frame.element && Math.abs(event.clientX - frame.x) + Math.abs(event.clientY - frame.y) <= 2) return;
  const overlay = $('#overlay');
  if (!frame.element || !frame.element.isConnected) {
    frame.element = document.createElement('div');
    frame.element.className = 'frame';
    overlay.append(frame.element);
  }
  const area = frameArea(frame, event);
  const corner = overlay.getBoundingClientRect();
  Object.assign(frame.element.style, {
    left: `${area.left - corner.left}px`, top: `${area.top - corner.top}px`,
    width: `${area.right - area.left}px`, height: `${area.bottom - area.top}px`,
  });
}

// Selects every component the frame touches (added to the selection with
// Shift or Ctrl), in the order of the bands and their components.
function endFrame(event) {
  window.removeEventListener('pointermove', onFrame);
  const frame = state.framing;
  state.framing = null;
  if (!frame || !frame.element) return;
  frame.element.remove();
  const area = frameArea(frame, event);
  const touched = [];
  for (const element of document.querySelectorAll('#overlay .box')) {
    const edges = element.getBoundingClientRect();
    if (edges.right < area.left || edges.left > area.right || edges.bottom < area.top || edges.top > area.bottom) continue;
    if (!touched.includes(element.dataset.path)) touched.push(element.dataset.path);
  }
  const paths = [...frame.kept, ...touched.filter((path) => !frame.kept.includes(path))];
  if (paths.length) selectMany(paths);
}

// ---- selection, keys, adding and removing ---------------------------------------------

function redrawSelection() {
  drawOutlines();
  drawBandTree();
  drawPanel();
  drawAlignBar();
}

// One component, a band, a group or the report.
function select(path) {
  state.selected = path;
  state.selection = isComponent(path) ? [path] : [];
  redrawSelection();
}

// Several components; the first is the one the align tools go by. A
// component inside a selected sub-report goes with it.
function selectMany(paths) {
  const outer = paths.filter((path, index) => paths.indexOf(path) === index &&
    !paths.some((other) => other !== path && path.startsWith(`${other}.`)));
  if (outer.length === 0) return;
  state.selection = outer;
  state.selected = outer[0];
  redrawSelection();
}

function toggle(path) {
  const rest = state.selection.filter((other) => other !== path);
  if (rest.length < state.selection.length) {
    if (rest.length) selectMany(rest);
    else select(bandOf(path));
  } else {
    selectMany([...state.selection, path]);
  }
}

// What an edit or a step of the history left of the selection.
function keepSelection() {
  state.selection = state.selection.filter((path) => at(state.doc, path) !== undefined);
  if (state.selection.length && !state.selection.includes(state.selected)) state.selected = state.selection[0];
}

function targetBand() {
  const band = bandOf(state.selected);
  if (band) return band;
  if (state.insertAt && at(state.doc, state.insertAt.band)) return state.insertAt.band;
  return state.doc.detail ? 'template.detail' : null;
}

function addComponent(component) {
  const band = targetBand();
  if (!band) return say('add a band first (Bands, +)', true);
  const insert = state.insertAt && state.insertAt.band === band ? state.insertAt : { left_um: 0, top_um: 0 };
  component.left_um = insert.left_um;
  component.top_um = insert.top_um;
  let index = 0;
  edit((doc) => {
    const target = at(doc, band);
    target.components = target.components || [];
    index = target.components.push(component) - 1;
  });
  select(`${band}.components[${index}]`);
}

function removeSelected() {
  const places = state.selection.map(componentPlace).filter(Boolean);
  if (places.length === 0) return;
  const band = places[0].band;
  // The deepest bands first and the last components first, so every place
  // still names its component when its turn comes.
  places.sort((a, b) => b.band.length - a.band.length || a.band.localeCompare(b.band) || b.index - a.index);
  edit((doc) => {
    for (const place of places) at(doc, place.band).components.splice(place.index, 1);
  });
  select(at(state.doc, band) ? band : 'template');
}

let clipboard = [];

// true when there was something to copy.
function copySelected() {
  if (state.selection.length === 0) return false;
  clipboard = state.selection.map((path) => structuredClone(at(state.doc, path)));
  say(clipboard.length === 1 ? `copied ${describe(clipboard[0])}` : `copied ${clipboard.length} components`);
  return true;
}

// The copied components into the selected band, one grid step down and
// right, as they lay to each other; they are selected.
function paste() {
  if (clipboard.length === 0) return;
  const band = targetBand();
  if (!band) return;
  const grid = Number($('#grid').value);
  const components = clipboard.map((component) => structuredClone(component));
  let first = 0;
  edit((doc) => {
    const target = at(doc, band);
    target.components = target.components || [];
    first = target.components.length;
    for (const component of components) {
      component.left_um = (component.left_um || 0) + grid;
      component.top_um = (component.top_um || 0) + grid;
      target.components.push(component);
    }
  });
  selectMany(components.map((_, index) => `${band}.components[${first + index}]`));
}

// The system's clipboard carries copied components too, so they paste into
// another designer (another template): as JSON text, under a key of ours.
const clipboardKey = 'kavrelin_components';

// The copy (or cut) event after Ctrl+C (Ctrl+X) copied components; Ctrl+X
// removed them at its keydown, before the event.
let copyWanted = false;

function onCopy(event) {
  if (!copyWanted) return;
  copyWanted = false;
  event.clipboardData.setData('text/plain', JSON.stringify({ [clipboardKey]: clipboard }));
  event.preventDefault();
}

// Ctrl+V: the browser's paste event, when it comes, may bring components
// copied in another designer; else the ones copied here.
let pasteWanted = false;

function pasteSoon() {
  pasteWanted = true;
  setTimeout(() => {
    if (!pasteWanted) return;
    pasteWanted = false;
    paste();
  }, 0);
}

function onPaste(event) {
  if (!pasteWanted) return;
  pasteWanted = false;
  event.preventDefault();
  let copied = null;
  try { copied = JSON.parse(event.clipboardData.getData('text/plain'))[clipboardKey]; } catch { copied = null; }
  if (Array.isArray(copied) && copied.length && copied.every((component) => component && typeof component.kind === 'string')) {
    clipboard = copied;
  }
  paste();
}

function selectBand() {
  const band = targetBand();
  const count = band ? (at(state.doc, band).components || []).length : 0;
  if (count) selectMany(Array.from({ length: count }, (_, index) => `${band}.components[${index}]`));
}

function nudge(key, resize) {
  const grid = Number($('#grid').value);
  const moves = { ArrowLeft: [-grid, 0], ArrowRight: [grid, 0], ArrowUp: [0, -grid], ArrowDown: [0, grid] };
  const [dx, dy] = moves[key];
  const items = placesOf(state.selection);
  const results = resize
    ? items.map((item) => ({ width_um: Math.max(0, item.width + dx), height_um: Math.max(0, item.height + dy) }))
    : movedBy(items, dx, dy);
  edit((doc) => items.forEach((item, index) => Object.assign(at(doc, item.path), results[index])));
}

// The align and size tools: each selected component after the first is
// placed by the first one (in its own band's measure), all in one step.
const alignTools = {
  left: 'Align left edges', right: 'Align right edges', top: 'Align tops', bottom: 'Align bottoms',
  'centre-x': 'Centre on one vertical line', 'centre-y': 'Centre on one horizontal line',
  width: 'Same width', height: 'Same height',
};
const alignKeys = {
  ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'top', ArrowDown: 'bottom',
  h: 'centre-x', v: 'centre-y', x: 'width', y: 'height',
};

function align(tool) {
  if (state.selection.length < 2) return say('select two components or more (Shift+click, or a frame round them)', true);
  const [first, ...others] = placesOf(state.selection);
  const sized = (path) => at(state.doc, path).kind !== 'subreport';
  edit((doc) => {
    for (const item of others) {
      const component = at(doc, item.path);
      switch (tool) {
        case 'left': component.left_um = first.left; break;
        case 'right': component.left_um = Math.max(0, first.left + first.width - item.width); break;
        case 'top': component.top_um = first.top; break;
        case 'bottom': component.top_um = Math.max(0, first.top + first.height - item.height); break;
        case 'centre-x': component.left_um = Math.max(0, Math.round(first.left + (first.width - item.width) / 2)); break;
        case 'centre-y': component.top_um = Math.max(0, Math.round(first.top + (first.height - item.height) / 2)); break;
        case 'width': if (sized(item.path)) component.width_um = first.width; break;
        case 'height': if (sized(item.path)) component.height_um = first.height; break;
        default: break;
      }
    }
  });
  say(`${alignTools[tool].toLowerCase()}: ${others.length + 1} components, by ${describe(at(state.doc, first.path))}`);
}

// Three or more spread evenly between the outermost two, which stay: the
// gaps between neighbours all the same.
function spread(tool) {
  if (state.selection.length < 3) return say('select three components or more to space them evenly', true);
  const across = tool === 'space-x';
  const start = across ? 'left' : 'top';
  const size = across ? 'width' : 'height';
  const items = placesOf(state.selection).sort((a, b) => a[start] - b[start]);
  const last = items[items.length - 1];
  const filled = items.reduce((sum, item) => sum + item[size], 0);
  const gap = (last[start] + last[size] - items[0][start] - filled) / (items.length - 1);
  edit((doc) => {
    let next = items[0][start] + items[0][size] + gap;
    for (const item of items.slice(1, -1)) {
      at(doc, item.path)[`${start}_um`] = Math.max(0, Math.round(next));
      next += item[size] + gap;
    }
  });
  say(`${items.length} components spaced evenly ${across ? 'across' : 'down'}`);
}

function drawAlignBar() {
  const count = state.selection.length;
  for (const button of document.querySelectorAll('[data-align]')) button.disabled = count < 2;
  for (const button of document.querySelectorAll('[data-spread]')) button.disabled = count < 3;
}

function onKey(event) {
  const typing = ['INPUT', 'TEXTAREA', 'SELECT'].includes(document.activeElement.tagName);
  const control = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (control && key === 's') { event.preventDefault(); save(); return; }
  if (typing) return;
  const tool = control && event.shiftKey && alignKeys[event.key.startsWith('Arrow') ? event.key : key];
  if (tool) { event.preventDefault(); align(tool); return; }
  if (control && key === 'z') { event.preventDefault(); travel(event.shiftKey ? 1 : -1); return; }
  if (control && key === 'y') { event.preventDefault(); travel(1); return; }
  if (control && key === 'c') { copyWanted = copySelected(); return; }
  if (control && key === 'x') { copyWanted = copySelected(); removeSelected(); return; }
  if (control && key === 'v') { pasteSoon(); return; }
  if (control && key === 'd') { event.preventDefault(); copySelected(); paste(); return; }
  if (control && key === 'a') { event.preventDefault(); selectBand(); return; }
  if (state.selection.length === 0) return;
  if (event.key.startsWith('Arrow')) { event.preventDefault(); nudge(event.key, event.shiftKey); return; }
  if (event.key === 'Delete' || event.key === 'Backspace') { event.preventDefault(); removeSelected(); return; }
  if (event.key === 'Escape') select(bandOf(state.selected) || 'template');
}

// ---- the band tree -------------------------------------------------------------------

function bandRows() {
  const doc = state.doc;
  const rows = [{ path: 'template', label: doc.name ? `Report "${doc.name}"` : 'Report', depth: 0 }];
  const band = (key, label) => rows.push({ path: `template.${key}`, key, label, depth: 0, absent: !doc[key] });
  band('page_header', 'Page header');
  band('title', 'Title');
  (doc.groups || []).forEach((group, index) => {
    rows.push({ path: `template.groups[${index}]`, label: `Group ${group.field || '?'}`, depth: 0, group: index });
    for (const part of ['header', 'footer']) {
      rows.push({ path: `template.groups[${index}].${part}`, key: part, label: part === 'header' ? 'Header' : 'Footer',
        depth: 1, absent: !group[part], parent: `template.groups[${index}]` });
    }
  });
  band('detail', 'Detail');
  band('summary', 'Summary');
  band('page_footer', 'Page footer');
  rows.push({ path: null, label: '+ group', addGroup: true, depth: 0 });
  return rows;
}

function drawBandTree() {
  const list = $('#bands');
  list.replaceChildren();
  for (const row of bandRows()) {
    const item = document.createElement('li');
    item.style.paddingLeft = `${row.depth * 1.2}em`;
    item.textContent = row.label;
    if (row.addGroup) {
      item.className = 'absent';
      item.dataset.addGroup = '';
      item.addEventListener('click', addGroup);
      list.append(item);
      continue;
    }
    item.dataset.band = row.path;
    if (row.absent) {
      item.classList.add('absent');
      const add = action('+', `add the ${row.label.toLowerCase()}`, () => addBand(row.path));
      add.dataset.addBand = row.path;
      item.append(add);
    } else {
      if (row.path !== 'template') {
        const remove = action('×', `remove the ${row.label.toLowerCase()} and all it holds`, () => removeBand(row.path));
        remove.dataset.removeBand = row.path;
        item.append(remove);
      }
      item.addEventListener('click', (event) => { if (!event.target.classList.contains('act')) select(row.path); });
    }
    if (row.path === state.selected) item.classList.add('selected');
    if (!row.absent && row.path !== 'template' && faultsAt(row.path).length) item.classList.add('fault');
    list.append(item);
    if (!row.absent && row.path !== 'template') componentRows(list, row.path, row.depth + 1);
  }
}

function componentRows(list, bandPath, depth) {
  const band = at(state.doc, bandPath);
  if (!band || !Array.isArray(band.components)) return;
  band.components.forEach((component, index) => {
    const path = `${bandPath}.components[${index}]`;
    const item = document.createElement('li');
    item.className = 'component';
    item.style.paddingLeft = `${depth * 1.2}em`;
    item.textContent = describe(component);
    item.dataset.component = path;
    if (state.selection.includes(path)) item.classList.add('selected');
    if (faultsAt(path).length) item.classList.add('fault');
    item.addEventListener('click', (event) => (event.shiftKey || event.ctrlKey || event.metaKey ? toggle(path) : select(path)));
    list.append(item);
    if (component.kind === 'subreport') {
      for (const part of componentBands) {
        const partPath = `${path}.${part}`;
        const row = document.createElement('li');
        row.style.paddingLeft = `${(depth + 1) * 1.2}em`;
        row.textContent = bandNames[part];
        row.dataset.band = partPath;
        if (!component[part]) {
          row.classList.add('absent');
          const add = action('+', `add the ${part}`, () => addBand(partPath));
          add.dataset.addBand = partPath;
          row.append(add);
        } else {
          row.append(action('×', `remove the ${part}`, () => removeBand(partPath)));
          row.addEventListener('click', (event) => { if (!event.target.classList.contains('act')) select(partPath); });
          if (partPath === state.selected) row.classList.add('selected');
        }
        list.append(row);
        if (component[part]) componentRows(list, partPath, depth + 2);
      }
    }
  });
}

function action(text, title, handler) {
  const button = document.createElement('button');
  button.className = 'act';
  button.textContent = text;
  button.title = title;
  button.addEventListener('click', (event) => { event.stopPropagation(); handler(); });
  return button;
}

function addBand(path) {
  edit((doc) => {
    const slash = path.lastIndexOf('.');
    const owner = at(doc, path.slice(0, slash));
    owner[path.slice(slash + 1)] = { height_um: 6000, components: [] };
  });
  select(path);
}

function removeBand(path) {
  edit((doc) => {
    const groupMatch = /^template\.groups\[(\d+)\]$/.exec(path);
    if (groupMatch) {
      doc.groups.splice(Number(groupMatch[1]), 1);
      if (doc.groups.length === 0) delete doc.groups;
      return;
    }
    const slash = path.lastIndexOf('.');
    delete at(doc, path.slice(0, slash))[path.slice(slash + 1)];
  });
  select('template');
}

function addGroup() {
  const fields = pipelineFields(mainPipeline());
  let index = 0;
  edit((doc) => {
    doc.groups = doc.groups || [];
    index = doc.groups.push({
      field: fields.length ? fields[0].name : '',
      header: { height_um: 6000, components: [] },
      footer: { height_um: 6000, components: [] },
    }) - 1;
  });
  select(`template.groups[${index}]`);
}

// ---- the data tree --------------------------------------------------------------------

function pipelineFields(name) {
  const wanted = (name || '').toLowerCase();
  const pipeline = state.opening.pipelines.find((entry) => entry.name.toLowerCase() === wanted);
  return pipeline ? pipeline.fields : [];
}

function drawDataTree() {
  const list = $('#data');
  list.replaceChildren();
  // The run's own query first, then the others by name.
  const pipelines = [...state.opening.pipelines].sort((a, b) =>
    (a.name === 'Pip_Rapor' ? -1 : b.name === 'Pip_Rapor' ? 1 : a.name.localeCompare(b.name)));
  for (const pipeline of pipelines) {
    const item = document.createElement('li');
    item.textContent = pipeline.name + (pipeline.open_error ? ' (cannot open)' : '');
    item.title = pipeline.open_error || '';
    list.append(item);
    for (const field of pipeline.fields) {
      const row = document.createElement('li');
      row.className = 'field';
      row.draggable = true;
      row.dataset.field = `${pipeline.name}.${field.name}`;
      const size = field.size > 0 && field.kind === 'text' ? `(${field.size})` : '';
      row.append(field.name, ' ');
      const kind = document.createElement('small');
      kind.textContent = field.kind + size;
      row.append(kind);
      row.addEventListener('dragstart', (event) => {
        event.dataTransfer.setData('text/x-kavrelin-field', JSON.stringify({ pipeline: pipeline.name, ...field }));
        event.dataTransfer.effectAllowed = 'copy';
      });
      list.append(row);
    }
  }
}

// A field dropped on a band: the field where it fell, as wide as its values,
// with a caption: above, in the page header or title, for the detail band;
// before it in the same band elsewhere.
function dropField(event, bandPath, outline) {
  const data = event.dataTransfer.getData('text/x-kavrelin-field');
  if (!data) return;
  event.preventDefault();
  const field = JSON.parse(data);
  const scale = pxPerUm();
  const rect = outline.getBoundingClientRect();
  const left = snap((event.clientX - rect.left) / scale);
  const top = snap((event.clientY - rect.top) / scale);
  const width = Math.ceil(((field.width_um || 20000) + 1000) / 1000) * 1000;
  const numeric = field.kind === 'number';
  const component = { kind: 'field', pipeline: field.pipeline, field: field.name, left_um: left, top_um: top,
    width_um: width, height_um: 5000 };
  if (numeric) component.alignment = 'right';
  if (field.kind === 'date-time') component.display_format = 'dd.mm.yyyy';
  const captionWidth = Math.ceil(((field.caption_um || 15000) + 1000) / 1000) * 1000;
  const caption = { kind: 'label', text: field.name, width_um: Math.max(captionWidth, numeric ? width : 0), height_um: 5000,
    font: { bold: true } };
  if (numeric) caption.alignment = 'right';
  let index = 0;
  edit((doc) => {
    const band = at(doc, bandPath);
    band.components = band.components || [];
    const captionBand = bandPath === 'template.detail' ? (doc.page_header || doc.title) : null;
    if (bandPath === 'template.detail') {
      if (captionBand) {
        captionBand.components = captionBand.components || [];
        captionBand.components.push({ ...caption, left_um: left, top_um: Math.max(0, captionBand.height_um - 5000) });
      }
    } else {
      band.components.push({ ...caption, left_um: left, top_um: top });
      component.left_um = left + caption.width_um + 1000;
    }
    index = band.components.push(component) - 1;
  });
  select(`${bandPath}.components[${index}]`);
}

// ---- the property panel -------------------------------------------------------------------

function drawPanel() {
  const panel = $('#panel');
  panel.replaceChildren();
  if (state.selection.length > 1) return selectionPanel(panel);
  const path = state.selected;
  const value = at(state.doc, path);
  if (value === undefined) return;
  const heading = document.createElement('h2');
  const where = document.createElement('div');
  where.className = 'path';
  where.textContent = path;
  where.id = 'selected-path';
  panel.append(heading, where);
  for (const fault of faultsAt(path)) {
    const line = document.createElement('div');
    line.className = 'fault-text';
    line.textContent = `${fault.path}: ${fault.reason}`;
    panel.append(line);
  }
  let keys;
  if (path === 'template') {
    heading.textContent = 'Report';
    keys = templateKeys;
  } else if (isComponent(path)) {
    heading.textContent = describe(value);
    keys = componentKeys[value.kind] || [];
  } else if (/^template\.groups\[\d+\]$/.test(path)) {
    heading.textContent = 'Group';
    keys = groupKeys;
  } else {
    heading.textContent = bandLabel(path);
    keys = bandKeys;
  }
  for (const keyInfo of keys) panel.append(editor(path, value, keyInfo));
  if (path === 'template') pagePanel(panel);
  const known = new Set([...keys.map((keyInfo) => keyInfo.key), 'kind', 'components', 'kavrelin_template', 'page',
    'groups', 'title', 'page_header', 'detail', 'page_footer', 'summary', ...componentBands]);
  for (const key of Object.keys(value)) {
    if (!known.has(key)) panel.append(editor(path, value, { key, type: 'json', label: key }));
  }
}

function row(labelText, input) {
  const label = document.createElement('label');
  const caption = document.createElement('span');
  caption.textContent = labelText;
  label.append(caption, input);
  return label;
}

// Sets (or, for undefined, removes) one key of the object at path.
function setKey(path, key, value) {
  edit((doc) => {
    const owner = at(doc, path);
    if (value === undefined || value === '') delete owner[key];
    else owner[key] = value;
  });
}

function editor(path, value, keyInfo, setter) {
  const current = value[keyInfo.key];
  const set = setter || ((next) => setKey(path, keyInfo.key, next));
  const name = (element) => { element.dataset.key = keyInfo.key; return element; };
  switch (keyInfo.type) {
    case 'mm': {
      const input = name(document.createElement('input'));
      input.type = 'number';
      input.step = '0.1';
      input.min = '0';
      input.value = current === undefined ? '' : String(current / 1000);
      input.addEventListener('change', () => set(input.value === '' ? undefined : Math.round(Number(input.value) * 1000)));
      return row(keyInfo.label, input);
    }
    case 'bool': {
      // A key is written only when it differs from its default.
      const fallback = keyInfo.defaultValue === true;
      const input = name(document.createElement('input'));
      input.type = 'checkbox';
      input.checked = current === undefined ? fallback : Boolean(current);
      input.addEventListener('change', () => set(input.checked === fallback ? undefined : input.checked));
      return row(keyInfo.label, input);
    }
    case 'picture': {
      // The browser reads the file the author picks; only its bytes (base64)
      // go into the template, never a path.
      const input = name(document.createElement('input'));
      input.type = 'file';
      input.accept = 'image/png,image/jpeg';
      input.addEventListener('change', () => {
        const file = input.files[0];
        if (!file) return;
        const reader = new FileReader();
        // An image is embedded or named by key, never both.
        reader.addEventListener('load', () => {
          const bytes = String(reader.result).replace(/^data:[^,]*,/, '');
          if (setter) return set(bytes);
          edit((doc) => {
            const owner = at(doc, path);
            owner.data = bytes;
            delete owner.key;
          });
        });
        reader.readAsDataURL(file);
      });
      const label = row(keyInfo.label, input);
      const size = document.createElement('span');
      size.className = 'sample';
      size.textContent = current ? `${Math.round(current.length * 3 / 4)} bytes` : 'none';
      label.append(size);
      return label;
    }
    case 'stored_picture': {
      // The store's shared pictures (rb_resim) by key; one chosen replaces
      // an embedded picture, as an image has one or the other.
      const select = name(document.createElement('select'));
      select.append(new Option('(none: the picture above)', ''));
      for (const picture of state.opening.pictures || []) {
        const about = picture.problem ? `cannot be shown: ${picture.problem}` : picture.description;
        select.append(new Option(about ? `${picture.key}: ${about}` : picture.key, picture.key));
      }
      if (current !== undefined && !(state.opening.pictures || []).some((picture) => picture.key === current))
        select.append(new Option(`${current} (not in the store)`, current));
      select.value = current === undefined ? '' : current;
      select.addEventListener('change', () => {
        if (select.value === '' || setter) return set(select.value === '' ? undefined : select.value);
        edit((doc) => {
          const owner = at(doc, path);
          owner.key = select.value;
          delete owner.data;
        });
      });
      return row(keyInfo.label, select);
    }
    case 'choice':
    case 'pipeline':
    case 'field': {
      const select = name(document.createElement('select'));
      let values = keyInfo.values;
      if (keyInfo.type === 'pipeline') values = state.opening.pipelines.map((pipeline) => pipeline.name);
      if (keyInfo.type === 'field') {
        const owner = keyInfo.of === 'main' ? mainPipeline() : value[keyInfo.of];
        values = pipelineFields(owner).map((field) => field.name);
      }
      const options = keyInfo.required || keyInfo.type === 'field' && keyInfo.of === 'main' ? [] : [''];
      for (const option of [...options, ...values]) select.append(new Option(option || '(default)', option));
      if (current !== undefined && !values.includes(current)) select.append(new Option(`${current} (not offered)`, current));
      select.value = current === undefined ? '' : current;
      select.addEventListener('change', () => set(select.value === '' ? undefined : select.value));
      return row(keyInfo.label, select);
    }
    case 'color': {
      const input = name(document.createElement('input'));
      input.type = 'text';
      input.placeholder = '#RRGGBB';
      input.value = current || '';
      input.addEventListener('change', () => set(input.value.trim() || undefined));
      return row(keyInfo.label, input);
    }
    case 'textarea': {
      const input = name(document.createElement('textarea'));
      input.value = current || '';
      input.addEventListener('change', () => set(input.value));
      return row(keyInfo.label, input);
    }
    case 'font': return fontEditor([path], current || {});
    case 'condition': return conditionEditor(path, current);
    case 'sort': return sortEditor(path, current);
    case 'lines': {
      const input = name(document.createElement('textarea'));
      input.value = (current || []).join('\n');
      input.addEventListener('change', () => {
        const lines = input.value.split('\n').filter((line) => line !== '');
        set(lines.length ? lines : undefined);
      });
      return row(keyInfo.label, input);
    }
    case 'links': return linksEditor(path, value);
    case 'json': {
      const input = name(document.createElement('input'));
      input.type = 'text';
      input.value = JSON.stringify(current);
      input.addEventListener('change', () => {
        try { set(JSON.parse(input.value)); } catch { say(`${keyInfo.key}: not JSON`, true); }
      });
      return row(keyInfo.label, input);
    }
    default: {
      const input = name(document.createElement('input'));
      input.type = 'text';
      input.value = current === undefined ? '' : String(current);
      input.addEventListener('change', () => set(input.value));
      const label = row(keyInfo.label, input);
      if (keyInfo.type === 'format') {
        const sample = document.createElement('span');
        sample.className = 'sample';
        sample.dataset.sample = keyInfo.key;
        label.append(sample);
        showSample(sample, value);
      }
      return label;
    }
  }
}

// The format applied to the member's first value of the field (or to a
// sample number, or the time now), as the engine formats it.
async function showSample(element, component) {
  const request = { format: component.display_format || '' };
  if (component.pipeline && component.field) Object.assign(request, { pipeline: component.pipeline, field: component.field });
  const { status, answer } = await post('/api/sample', request);
  if (status !== 200) return;
  element.textContent = answer.value === null || answer.value === undefined
    ? `shows ${JSON.stringify(answer.sample)}` : `${answer.value} shows as ${JSON.stringify(answer.sample)}`;
}

// The font of the components at paths (one, or all selected: a change
// sets that one key of each, in one step); mixed: the keys that differ.
function fontEditor(paths, font, mixed = new Set()) {
  const set = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = 'Font';
  set.append(legend);
  const change = (key, value) => edit((doc) => {
    for (const path of paths) {
      const owner = at(doc, path);
      const next = { ...(owner.font || {}) };
      if (value === undefined || value === '' || value === false) delete next[key];
      else next[key] = value;
      if (Object.keys(next).length) owner.font = next;
      else delete owner.font;
    }
  });
  const family = document.createElement('select');
  family.dataset.key = 'font.family';
  for (const option of ['', ...fontFamilies]) family.append(new Option(option || 'DejaVu Sans (default)', option));
  family.value = font.family || '';
  family.addEventListener('change', () => change('family', family.value));
  set.append(row('Family', family));
  const size = document.createElement('input');
  size.type = 'number';
  size.step = '0.5';
  size.dataset.key = 'font.size_pt';
  size.value = font.size_pt === undefined ? '' : String(font.size_pt);
  size.placeholder = '10';
  size.addEventListener('change', () => change('size_pt', size.value === '' ? undefined : Number(size.value)));
  set.append(row('Size (pt)', size));
  for (const key of ['bold', 'italic', 'underline']) {
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.key = `font.${key}`;
    box.checked = Boolean(font[key]);
    box.indeterminate = mixed.has(key);
    box.addEventListener('change', () => change(key, box.checked));
    set.append(row(key[0].toUpperCase() + key.slice(1), box));
  }
  const color = document.createElement('input');
  color.type = 'text';
  color.dataset.key = 'font.color';
  color.placeholder = '#000000';
  color.value = font.color || '';
  color.addEventListener('change', () => change('color', color.value.trim()));
  set.append(row('Colour', color));
  if (mixed.has('family')) family.append(new Option('(various)', '\u0000', true, true));
  if (mixed.has('size_pt')) size.placeholder = '(various)';
  if (mixed.has('color')) color.placeholder = '(various)';
  return set;
}

// The keys the panel edits for several components at once: those all of
// them have, but their names (each its own) and the editors that edit one
// component's structure (conditions, links, parts, pictures).
const sharedTypes = new Set(['mm', 'bool', 'choice', 'pipeline', 'field', 'color', 'textarea', 'format', 'font']);

function selectionPanel(panel) {
  const paths = state.selection;
  const components = paths.map((path) => at(state.doc, path));
  const heading = document.createElement('h2');
  heading.textContent = `${paths.length} components`;
  const where = document.createElement('div');
  where.className = 'path';
  where.id = 'selected-path';
  where.textContent = paths.join(', ');
  const note = document.createElement('p');
  note.className = 'sample';
  note.textContent = `A change here is made to all ${paths.length} (one undo). The align tools go by the first, ` +
    `${describe(components[0])}, outlined thicker.`;
  panel.append(heading, where, note);
  const keysOf = (component) => componentKeys[component.kind] || [];
  const same = (key) => components.every((component) => JSON.stringify(component[key]) === JSON.stringify(components[0][key]));
  const shared = keysOf(components[0]).filter((keyInfo) => sharedTypes.has(keyInfo.type) &&
    components.every((component) => keysOf(component).some((other) => other.key === keyInfo.key && other.type === keyInfo.type)) &&
    (keyInfo.type !== 'field' || same(keyInfo.of)));
  const common = {};
  for (const { key } of shared) if (same(key) && components[0][key] !== undefined) common[key] = components[0][key];
  for (const keyInfo of shared) {
    if (keyInfo.type === 'font') {
      const font = {};
      const mixed = new Set();
      for (const key of ['family', 'size_pt', 'bold', 'italic', 'underline', 'color']) {
        const values = components.map((component) => (component.font || {})[key]);
        if (values.every((value) => value === values[0])) font[key] = values[0];
        else mixed.add(key);
      }
      panel.append(fontEditor(paths, font, mixed));
      continue;
    }
    const element = editor(null, common, { ...keyInfo, type: keyInfo.type === 'format' ? 'text' : keyInfo.type },
      (next) => edit((doc) => {
        for (const path of paths) {
          const owner = at(doc, path);
          if (next === undefined || next === '') delete owner[keyInfo.key];
          else owner[keyInfo.key] = next;
        }
      }));
    if (!same(keyInfo.key)) {
      const input = element.querySelector('[data-key]');
      if (input.type === 'checkbox') input.indeterminate = true;
      else if (input.tagName === 'SELECT') input.append(new Option('(various)', '\u0000', true, true));
      else input.placeholder = '(various)';
    }
    panel.append(element);
  }
}

function legendSet(text) {
  const set = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = text;
  set.append(legend);
  return set;
}

function chooser(values, current, onChange, key) {
  const select = document.createElement('select');
  if (key) select.dataset.key = key;
  for (const option of values) select.append(new Option(option || '(none)', option));
  if (current && !values.includes(current)) select.append(new Option(`${current} (not offered)`, current));
  select.value = current || '';
  select.addEventListener('change', () => onChange(select.value));
  return select;
}

// visible_when: a field of a pipeline and its test; none prints always.
function conditionEditor(path, condition) {
  const set = legendSet('Prints when');
  const change = (update) => edit((doc) => {
    const owner = at(doc, path);
    const next = update({ ...(owner.visible_when || {}) });
    if (next === null) delete owner.visible_when;
    else owner.visible_when = next;
  });
  const pipelines = ['', ...state.opening.pipelines.map((pipeline) => pipeline.name)];
  set.append(row('Pipeline', chooser(pipelines, condition?.pipeline, (value) => change((next) => {
    if (!value) return null;
    const fields = pipelineFields(value);
    return { test: 'not_empty', ...next, pipeline: value, field: next.field || (fields[0] ? fields[0].name : '') };
  }), 'visible_when.pipeline')));
  if (!condition) return set;
  const fields = pipelineFields(condition.pipeline).map((field) => field.name);
  set.append(row('Field', chooser(fields, condition.field, (value) => change((next) => ({ ...next, field: value })),
    'visible_when.field')));
  set.append(row('Test', chooser(conditionTests, condition.test, (value) => change((next) => {
    const result = { ...next, test: value };
    if (value === 'equals') result.value = result.value ?? '';
    else delete result.value;
    return result;
  }), 'visible_when.test')));
  if (condition.test === 'equals') {
    const input = document.createElement('input');
    input.type = 'text';
    input.dataset.key = 'visible_when.value';
    input.value = condition.value ?? '';
    input.addEventListener('change', () => change((next) => ({ ...next, value: input.value })));
    set.append(row('Value', input));
  }
  return set;
}

// sort: keys of the main pipeline after the group fields.
function sortEditor(path, keys) {
  const set = legendSet('Rows ordered by (after the groups)');
  const fields = pipelineFields(mainPipeline()).map((field) => field.name);
  const change = (update) => edit((doc) => {
    const owner = at(doc, path);
    const next = update([...(owner.sort || []).map((key) => ({ ...key }))]);
    if (next === null) delete owner.sort;
    else owner.sort = next;
  });
  (keys || []).forEach((key, index) => {
    const line = document.createElement('div');
    const descending = document.createElement('input');
    descending.type = 'checkbox';
    descending.title = 'largest first';
    descending.dataset.key = `sort[${index}].descending`;
    descending.checked = Boolean(key.descending);
    descending.addEventListener('change', () => change((next) => {
      if (descending.checked) next[index].descending = true;
      else delete next[index].descending;
      return next;
    }));
    line.append(chooser(fields, key.field, (value) => change((next) => { next[index].field = value; return next; }),
      `sort[${index}].field`), descending, ' desc ',
    chooser(['', ...collations], key.collation, (value) => change((next) => {
      if (value) next[index].collation = value;
      else delete next[index].collation;
      return next;
    }), `sort[${index}].collation`),
    action('×', 'remove the key', () => change((next) => {
      next.splice(index, 1);
      return next.length ? next : null;
    })));
    set.append(line);
  });
  set.append(action('+ key', 'order the rows by a field', () => change((next) => {
    next.push({ field: fields[0] || '' });
    return next;
  })));
  return set;
}

function linksEditor(path, component) {
  const set = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = 'Links (master = detail)';
  set.append(legend);
  const links = component.links || [];
  const masterFields = pipelineFields(component.master || mainPipeline()).map((field) => field.name);
  const detailFields = pipelineFields(component.pipeline).map((field) => field.name);
  const choose = (values, current, onChange) => {
    const select = document.createElement('select');
    for (const option of values) select.append(new Option(option, option));
    if (current && !values.includes(current)) select.append(new Option(`${current} (not offered)`, current));
    select.value = current || '';
    select.addEventListener('change', () => onChange(select.value));
    return select;
  };
  links.forEach((link, index) => {
    const line = document.createElement('div');
    const update = (key) => (value) => edit((doc) => { at(doc, path).links[index][key] = value; });
    line.append(choose(masterFields, link.master, update('master')), ' = ', choose(detailFields, link.detail, update('detail')),
      action('×', 'remove the link', () => edit((doc) => {
        const owner = at(doc, path);
        owner.links.splice(index, 1);
        if (owner.links.length === 0) delete owner.links;
      })));
    set.append(line);
  });
  set.append(action('+ link', 'link a master field to a detail field', () => edit((doc) => {
    const owner = at(doc, path);
    owner.links = owner.links || [];
    const shared = masterFields.find((field) => detailFields.includes(field)) || masterFields[0] || '';
    owner.links.push({ master: shared, detail: detailFields.includes(shared) ? shared : detailFields[0] || '' });
  })));
  return set;
}

function pagePanel(panel) {
  const set = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = 'Page';
  set.append(legend);
  const page = state.doc.page || {};
  const pageEdit = (change) => edit((doc) => {
    doc.page = doc.page || {};
    change(doc.page);
    if (doc.page.margins_um && Object.keys(doc.page.margins_um).length === 0) delete doc.page.margins_um;
    if (Object.keys(doc.page).length === 0) delete doc.page;
  });
  for (const keyInfo of pageKeys) {
    const element = editor('template.page', page, keyInfo, (next) => pageEdit((target) => {
      if (next === undefined || next === '') delete target[keyInfo.key];
      else target[keyInfo.key] = next;
    }));
    element.querySelector('[data-key]').dataset.key = `page.${keyInfo.key}`;
    set.append(element);
  }
  for (const side of marginKeys) {
    const input = document.createElement('input');
    input.type = 'number';
    input.step = '0.1';
    input.dataset.key = `page.margins_um.${side}`;
    const margins = page.margins_um || {};
    input.value = margins[side] === undefined ? '' : String(margins[side] / 1000);
    input.placeholder = '6.35';
    input.addEventListener('change', () => pageEdit((target) => {
      target.margins_um = target.margins_um || {};
      if (input.value === '') delete target.margins_um[side];
      else target.margins_um[side] = Math.round(Number(input.value) * 1000);
    }));
    set.append(row(`Margin ${side} (mm)`, input));
  }
  panel.append(set);
}

// ---- save and import ----------------------------------------------------------------------

function ask(text, withInput) {
  const dialog = $('#ask');
  $('#ask-text').textContent = text;
  $('#ask-input-row').hidden = withInput === undefined;
  $('#ask-input').value = withInput === undefined ? '' : String(withInput);
  dialog.showModal();
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => {
      resolve(dialog.returnValue === 'yes' ? (withInput === undefined ? true : $('#ask-input').value) : null);
    }, { once: true });
  });
}

async function save(overwrite) {
  document.body.dataset.pending = '1';
  try {
    await saveOnce(overwrite);
  } finally {
    document.body.dataset.pending = '0';
  }
}

async function saveOnce(overwrite) {
  if (!state.opening.can_save) return say('opened on an item: use "Import into the store"', true);
  const { status, answer } = await post('/api/save', { template: state.doc, overwrite: Boolean(overwrite) });
  if (status === 409 && answer.conflict) {
    if (await ask(`${answer.error}. Overwrite it with the designer's template?`)) return saveOnce(true);
    return say('not saved', true);
  }
  if (status !== 200) return say(answer.error || 'not saved', true);
  say(`saved ${answer.saved} (${answer.bytes} bytes)`);
  document.body.dataset.saved = String(state.at);
}

async function importIntoStore(replace, item) {
  if (item === undefined) {
    item = await ask('Import into which report item (its id)?', state.opening.item ?? '');
    if (item === null || item === '') return;
  }
  const { status, answer } = await post('/api/import', { template: state.doc, item: String(item), replace: Boolean(replace) });
  if (status === 409 && answer.confirm) {
    if (await ask(answer.error)) return importIntoStore(true, item);
    return say('not imported', true);
  }
  if (status === 422) return say(`${answer.error}: ${answer.problems.join('; ')}`, true);
  if (status !== 200) return say(answer.error || 'not imported', true);
  say(`imported into item ${answer.imported}`);
  document.body.dataset.imported = String(answer.imported);
}

async function useData() {
  document.body.dataset.pending = '1';
  const { status, answer } = await post('/api/data', { member: $('#member').value, sql: $('#sql').value });
  if (status !== 200) {
    document.body.dataset.pending = '0';
    return say(answer.error, true);
  }
  state.opening = { ...state.opening, ...answer };
  drawQueries();
  drawDataTree();
  check();
}

// The store's stored queries to choose from (their ids, names and
// descriptions, as the server lists them); "another id" types one in.
function drawQueries() {
  const list = $('#sql-list');
  const queries = state.opening.queries || [];
  const current = $('#sql').value;
  const itemsOwn = current === '' && state.opening.item !== null;
  list.replaceChildren();
  if (itemsOwn) list.append(new Option(`item ${state.opening.item}'s own`, ''));
  for (const query of queries) {
    const option = new Option(query.name ? `${query.id} · ${query.name}` : query.id, query.id);
    option.title = query.description || '';
    list.append(option);
  }
  list.append(new Option('another id…', 'other'));
  const listed = itemsOwn || queries.some((query) => query.id === current);
  list.value = listed ? current : 'other';
  $('#sql').hidden = listed;
  const chosen = queries.find((query) => query.id === current);
  list.title = state.opening.queries_error || (chosen && chosen.description) || 'the stored query the page is laid out on';
}

function pickQuery() {
  const list = $('#sql-list');
  if (list.value === 'other') {
    $('#sql').hidden = false;
    $('#sql').focus();
    return;
  }
  $('#sql').value = list.value;
  useData();
}

function refresh() {
  drawOutlines();
  drawBandTree();
  drawPanel();
  drawAlignBar();
  $('#undo').disabled = state.at <= 0;
  $('#redo').disabled = state.at >= state.history.length - 1;
}

async function start() {
  const response = await fetch('/api/session');
  state.opening = await response.json();
  $('#file-name').textContent = state.opening.file || `item ${state.opening.item}`;
  $('#member').value = state.opening.member;
  $('#sql').value = state.opening.sql;
  drawQueries();
  $('#save').disabled = !state.opening.can_save;
  state.doc = state.opening.template;
  state.history = [JSON.stringify(state.doc)];
  state.at = 0;
  drawDataTree();
  refresh();
  check();
  document.addEventListener('keydown', onKey);
  document.addEventListener('copy', onCopy);
  document.addEventListener('cut', onCopy);
  document.addEventListener('paste', onPaste);
  $('#undo').addEventListener('click', () => travel(-1));
  $('#redo').addEventListener('click', () => travel(1));
  $('#save').addEventListener('click', () => save());
  $('#import').addEventListener('click', () => importIntoStore());
  $('#use-data').addEventListener('click', useData);
  $('#sql-list').addEventListener('change', pickQuery);
  for (const button of document.querySelectorAll('[data-align]')) {
    button.addEventListener('click', () => align(button.dataset.align));
  }
  for (const button of document.querySelectorAll('[data-spread]')) {
    button.addEventListener('click', () => spread(button.dataset.spread));
  }
  $('#page-previous').addEventListener('click', () => { state.page = Math.max(0, state.page - 1); check(); });
  $('#page-next').addEventListener('click', () => { state.page += 1; check(); });
  const zoom = (step) => {
    state.zoom = Math.min(zooms.length - 1, Math.max(0, state.zoom + step));
    drawPage();
  };
  $('#zoom-in').addEventListener('click', () => zoom(1));
  $('#zoom-out').addEventListener('click', () => zoom(-1));
  // Ctrl+wheel zooms the page, not the whole designer.
  $('#sheet-scroll').addEventListener('wheel', (event) => {
    if (!event.ctrlKey || event.deltaY === 0) return;
    event.preventDefault();
    zoom(event.deltaY < 0 ? 1 : -1);
  }, { passive: false });
  for (const button of document.querySelectorAll('[data-add]')) {
    button.addEventListener('click', () => addComponent(newComponent(button.dataset.add, mainPipeline())));
  }
}

start();
