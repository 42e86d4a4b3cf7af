// The 21 settings as a form: the dialogue's ranges and defaults come from the
// core, a sub-setting shows only when the dialogue would ask it, and a value
// out of range is refused at its field with the range beside it.
import { settingKeys, settingRules } from './genota.js';

const LABELS = {
  noofbugs: 'Bugs at start',
  range: 'Gene range',
  ininumber: 'Bacteria at start',
  probact: 'New bacteria (%)',
  garden: 'Garden of Eden (1 = on)',
  gardenxsz: 'Garden width',
  gardenysz: 'Garden height',
  seed: 'Seed',
  maxenergy: 'Maximum energy',
  initialenergy: 'Initial energy',
  breedenergy: 'Energy to breed',
  breedage: 'Age to breed',
  bactenergy: 'Bacterium energy',
  changesize: 'Size change (1 = on)',
  maxsize: 'Maximum size',
  startsize: 'Initial size',
  newenergytype: 'New bug energy (1 fixed, 2 share)',
  newenergy: 'New bug energy',
  percentenergy: 'Share of parent (%)',
  redraw: 'Redraw each turn (1 = no)',
  sizerndtype: 'Size change (1 independent, 2 one in 7)',
};

export async function settingsForm(container) {
  const keys = await settingKeys();
  const fields = keys.map(({ key, slot, defaultValue, lowest, highest }) => {
    const label = document.createElement('label');
    label.dataset.key = key;
    label.append(LABELS[key] ?? key);
    const input = document.createElement('input');
    Object.assign(input, { type: 'number', name: key, step: 1, required: true, value: defaultValue });
    input.title = key;
    const range = document.createElement('span');
    range.className = 'range';
    label.append(input, range);
    container.append(label);
    return { key, slot, defaultValue, lowest, highest, label, input, range };
  });

  function values() {
    return fields.map(({ input, defaultValue }) => {
      const number = Number(input.value);
      return input.value.trim() !== '' && Number.isInteger(number) ? number : defaultValue;
    });
  }

  // The values brought into what a setting holds at all, for asking the
  // module about them while a field holds a number past that.
  function heldValues() {
    return values().map((value, slot) => Math.max(fields[slot].lowest, Math.min(fields[slot].highest, value)));
  }

  // Ranges and sub-settings follow the values as they stand; true when every
  // field that the dialogue asks holds an accepted value.
  async function check() {
    const rules = await settingRules(heldValues());
    let good = true;
    for (const field of fields) {
      const { lowest, highest, asked } = rules[field.slot];
      field.label.hidden = !asked;
      field.input.min = lowest;
      field.input.max = highest;
      const text = field.input.value.trim();
      const number = Number(text);
      const accepted = text !== '' && Number.isInteger(number) && number >= lowest && number <= highest;
      field.input.setCustomValidity(accepted || !asked ? '' : `from ${lowest} to ${highest}`);
      field.range.textContent = accepted ? `${lowest} to ${highest}` : `refused: from ${lowest} to ${highest}`;
      field.range.classList.toggle('refused', !accepted && asked);
      if (asked && !accepted)
        good = false;
    }
    return good;
  }

  function setValues(list) {
    fields.forEach((field, index) => { field.input.value = list[index]; });
    return check();
  }

  container.addEventListener('input', () => { check(); });
  await check();
  return {
    keys,
    values,
    check,
    setValues,
    defaults: () => fields.map((field) => field.defaultValue),
    firstRefused: () => fields.find((field) => !field.label.hidden && !field.input.checkValidity())?.input,
  };
}
