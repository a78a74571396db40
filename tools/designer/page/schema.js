// The keys of the template format the property panel edits, by what holds
// them: a component of each kind, a band, a group, the page and the
// template. Each key names its editor; keys a template holds that are not
// listed here are still shown and edited as JSON, so a key the format gains
// is never hidden or lost.

const place = [
  { key: 'name', type: 'text', label: 'Name' },
  { key: 'left_um', type: 'mm', label: 'Left (mm)' },
  { key: 'top_um', type: 'mm', label: 'Top (mm)' },
  { key: 'width_um', type: 'mm', label: 'Width (mm)' },
  { key: 'height_um', type: 'mm', label: 'Height (mm)' },
  { key: 'visible_when', type: 'condition', label: 'Prints when' },
];
const font = { key: 'font', type: 'font', label: 'Font' };
const alignment = { key: 'alignment', type: 'choice', label: 'Alignment', values: ['left', 'center', 'right'] };
const wrap = [
  { key: 'word_wrap', type: 'bool', label: 'Word wrap' },
  { key: 'auto_height', type: 'bool', label: 'Grow to fit' },
];
const pen = [
  { key: 'pen_width_um', type: 'mm', label: 'Pen (mm)' },
  { key: 'pen_color', type: 'color', label: 'Pen colour' },
];

export const componentKeys = {
  label: [{ key: 'text', type: 'textarea', label: 'Text' }, ...place, font, alignment, ...wrap],
  field: [
    { key: 'pipeline', type: 'pipeline', label: 'Pipeline' },
    { key: 'field', type: 'field', label: 'Field', of: 'pipeline' },
    { key: 'display_format', type: 'format', label: 'Format' },
    ...place, font, alignment, ...wrap,
  ],
  memo: [
    { key: 'text', type: 'textarea', label: 'Text ({pipeline.FIELD})' },
    { key: 'parts', type: 'lines', label: 'Or parts, one a line' },
    { key: 'separator', type: 'text', label: 'Parts joined by' },
    ...place, font, alignment, ...wrap,
  ],
  variable: [
    { key: 'variable', type: 'choice', label: 'Variable', required: true,
      values: ['page_number', 'page_count', 'page_n_of_m', 'print_date', 'print_time', 'print_date_time'] },
    { key: 'display_format', type: 'format', label: 'Format' },
    ...place, font, alignment,
  ],
  line: [...place, ...pen],
  rectangle: [...place, ...pen,
    { key: 'filled', type: 'bool', label: 'Filled' },
    { key: 'fill_color', type: 'color', label: 'Fill colour' }],
  aggregate: [
    { key: 'function', type: 'choice', label: 'Function', required: true, values: ['count', 'sum', 'avg', 'min', 'max'] },
    { key: 'pipeline', type: 'pipeline', label: 'Pipeline' },
    { key: 'field', type: 'field', label: 'Field', of: 'pipeline' },
    { key: 'reset', type: 'choice', label: 'Starts again', values: ['group', 'page', 'report'] },
    { key: 'display_format', type: 'format', label: 'Format' },
    ...place, font, alignment,
  ],
  image: [
    { key: 'data', type: 'picture', label: 'Picture (PNG, JPEG)' },
    { key: 'key', type: 'stored_picture', label: "Or the store's picture" },
    { key: 'fit', type: 'choice', label: 'Fit', values: ['keep', 'stretch', 'original'] },
    ...place, ...pen,
  ],
  field_image: [
    { key: 'pipeline', type: 'pipeline', label: 'Pipeline' },
    { key: 'field', type: 'field', label: 'Field (a picture)', of: 'pipeline' },
    { key: 'fit', type: 'choice', label: 'Fit', values: ['keep', 'stretch', 'original'] },
    ...place, ...pen,
  ],
  barcode: [
    { key: 'symbology', type: 'choice', label: 'Code', required: true, values: ['qr', 'code128', 'ean13'] },
    { key: 'text', type: 'textarea', label: 'Value ({pipeline.FIELD})' },
    { key: 'pipeline', type: 'pipeline', label: 'Or the field of', optional: true },
    { key: 'field', type: 'field', label: 'Field', of: 'pipeline' },
    { key: 'qr_level', type: 'choice', label: 'QR correction', values: ['L', 'M', 'Q', 'H'] },
    { key: 'show_text', type: 'bool', label: 'Text under the bars', defaultValue: true },
    ...place, font,
  ],
  subreport: [
    { key: 'pipeline', type: 'pipeline', label: 'Pipeline' },
    { key: 'master', type: 'pipeline', label: 'Master', optional: true },
    { key: 'links', type: 'links', label: 'Links' },
    { key: 'left_um', type: 'mm', label: 'Left (mm)' },
    { key: 'top_um', type: 'mm', label: 'Top (mm)' },
    { key: 'name', type: 'text', label: 'Name' },
    { key: 'visible_when', type: 'condition', label: 'Prints when' },
  ],
};

// A condition's tests (visible_when).
export const conditionTests = ['not_empty', 'empty', 'equals'];
export const collations = ['turkish', 'binary'];

// Keys a component holds that are its bands, not properties.
export const componentBands = ['header', 'detail', 'footer'];

export const bandKeys = [
  { key: 'height_um', type: 'mm', label: 'Height (mm)' },
  { key: 'keep_together', type: 'bool', label: 'Keep together' },
];

export const groupKeys = [
  { key: 'field', type: 'field', label: 'Field', of: 'main' },
  { key: 'new_page', type: 'bool', label: 'New page' },
  { key: 'reprint_header', type: 'bool', label: 'Header on each page' },
  { key: 'keep_together', type: 'bool', label: 'Keep together' },
];

export const templateKeys = [
  { key: 'name', type: 'text', label: 'Report name' },
  { key: 'main_pipeline', type: 'pipeline', label: 'Main pipeline', optional: true },
  { key: 'sort', type: 'sort', label: 'Rows ordered by' },
  { key: 'pdf_profile', type: 'choice', label: 'PDF for archives', values: ['PDF/A-2b'] },
];

export const pageKeys = [
  { key: 'paper', type: 'text', label: 'Paper' },
  { key: 'width_um', type: 'mm', label: 'Width (mm)' },
  { key: 'height_um', type: 'mm', label: 'Height (mm)' },
  { key: 'orientation', type: 'choice', label: 'Orientation', values: ['portrait', 'landscape'] },
];

export const marginKeys = ['left', 'top', 'right', 'bottom'];

export const fontFamilies = ['DejaVu Sans', 'DejaVu Serif', 'DejaVu Sans Mono'];

// A grey picture of one pixel (PNG) that a new picture shows until its file
// is chosen.
const placeholderPicture = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGM4AQAAygDJmcpdfgAAAABJRU5ErkJggg==';

// What a new component of each kind starts as (the band and place are added).
export function newComponent(kind, mainPipeline) {
  const text = { width_um: 30000, height_um: 5000 };
  switch (kind) {
    case 'label': return { kind, text: 'Label', ...text };
    case 'field': return { kind, pipeline: mainPipeline, field: '', ...text };
    case 'memo': return { kind, text: '', ...text, width_um: 60000 };
    case 'variable': return { kind, variable: 'page_n_of_m', display_format: 'Sayfa ', ...text, width_um: 40000 };
    case 'line': return { kind, width_um: 50000, height_um: 0 };
    case 'rectangle': return { kind, width_um: 30000, height_um: 10000 };
    case 'aggregate': return { kind, function: 'count', pipeline: mainPipeline, ...text, alignment: 'right' };
    case 'subreport': return { kind, pipeline: 'adresler', detail: { height_um: 5000, components: [] } };
    case 'image': return { kind, data: placeholderPicture, width_um: 30000, height_um: 20000 };
    case 'field_image': return { kind, pipeline: mainPipeline, field: '', width_um: 30000, height_um: 20000 };
    case 'barcode': return { kind, symbology: 'qr', text: 'Kavrelin', width_um: 25000, height_um: 25000 };
  }
  throw new Error(`no kind ${kind}`);
}
