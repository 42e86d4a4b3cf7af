// The 21 settings as a form: the dialogue's labels, ranges and defaults come
// from the core, a sub-setting shows only when the dialogue would ask it, and
// a value out of range is refused at its field with the range beside it. A
// yes-or-no question is a switch that writes the file's own 1 or 0, and a
// number with a small range has a slider beside it.
import { settingKeys, settingRules } from './genota.js';

// a range of at most this many steps is small enough to slide through
const SLIDER_STEPS = 100;

// A switch is on when its number says yes; the dialogue's yes is 1 for most
// questions and 0 for "Redraw bugs each turn (1=no)", whose other values all
// mean yes, as the world reads them.
function switchIsOn(value, yes) {
  return (value === 1) === (yes === 1);
}

function makeField(container, { key, slot, defaultValue, lowest, highest, label: text, yes }) {
  const label = document.createElement('label');
  label.dataset.key = key;
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = text;
  const controls = document.createElement('span');
  controls.className = 'controls-of';
  const input = document.createElement('input');
  const range = document.createElement('span');
  range.className = 'range';
  let toggle = null;
  let slider = null;
  if (yes !== null) {
    // the number stays the form's value, the switch shows and sets it
    Object.assign(input, { type: 'hidden', name: key, value: defaultValue });
    toggle = document.createElement('input');
    Object.assign(toggle, { type: 'checkbox', className: 'switch' });
    toggle.setAttribute('role', 'switch');
    toggle.checked = switchIsOn(defaultValue, yes);
    // on the switch's own input event, which goes on to the form's check
    toggle.addEventListener('input', () => { input.value = String(toggle.checked ? yes : 1 - yes); });
    const state = document.createElement('span');
    state.className = 'switch-state';
    state.setAttribute('aria-hidden', 'true');
    controls.append(toggle, state, input);
  } else {
    Object.assign(input, { type: 'number', name: key, step: 1, required: true, value: defaultValue });
    slider = document.createElement('input');
    Object.assign(slider, { type: 'range', step: 1, tabIndex: 0 });
    slider.setAttribute('aria-label', `${text}, slider`);
    slider.addEventListener('input', () => { input.value = slider.value; });
    controls.append(input, slider);
  }
  label.append(name, controls, range);
  container.append(label);
  return { key, slot, defaultValue, lowest, highest, text, yes, label, input, toggle, slider, range,
    rule: { lowest, highest } };
}

export async function settingsForm(container) {
  const keys = await settingKeys();
  const fields = keys.map((entry) => makeField(container, entry));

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

  // The switches and sliders as their numbers stand.
  function follow(field) {
    const number = Number(field.input.value);
    if (field.toggle !== null)
      field.toggle.checked = switchIsOn(number, field.yes);
    if (field.slider !== null) {
      const { lowest, highest } = field.rule;
      field.slider.hidden = highest - lowest > SLIDER_STEPS;
      Object.assign(field.slider, { min: lowest, max: highest });
      if (Number.isInteger(number))
        field.slider.value = String(number);
    }
  }

  // Ranges and sub-settings follow the values as they stand; true when every
  // field that the dialogue asks holds an accepted value.
  async function check() {
    const rules = await settingRules(heldValues());
    let good = true;
    for (const field of fields) {
      const { lowest, highest, asked } = rules[field.slot];
      field.rule = { lowest, highest };
      field.label.hidden = !asked;
      field.input.min = lowest;
      field.input.max = highest;
      const text = field.input.value.trim();
      const number = Number(text);
      const accepted = text !== '' && Number.isInteger(number) && number >= lowest && number <= highest;
      field.input.setCustomValidity(accepted || !asked ? '' : `from ${lowest} to ${highest}`);
      // a switch's range is its two positions
      field.range.textContent = field.toggle !== null ? ''
        : accepted ? `${lowest} to ${highest}` : `refused: from ${lowest} to ${highest}`;
      field.range.classList.toggle('refused', !accepted && asked);
      follow(field);
      if (asked && !accepted)
        good = false;
    }
    return good;
  }

  function setValues(list) {
    fields.forEach((field, index) => { field.input.value = list[index]; });
    return check();
  }

  const fieldOf = (key) => fields.find((field) => field.key === key);

  container.addEventListener('input', () => { check(); });
  await check();
  return {
    keys,
    values,
    check,
    setValues,
    defaults: () => fields.map((field) => field.defaultValue),
    firstRefused: () => fields.find((field) => !field.label.hidden && !field.input.checkValidity())?.input,
    // the label people read for a key, as the form shows it
    labelOf: (key) => fieldOf(key)?.text ?? key,
    // the range the form takes for a key now, given the other values
    rangeOf: (key) => ({ ...fieldOf(key).rule }),
    isSwitch: (key) => fieldOf(key)?.toggle !== null,
  };
}
