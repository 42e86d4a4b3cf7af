// A link holds the seed and the settings that differ from the defaults, so
// that whoever opens it sees the same world from generation 0:
// #seed=5&garden=1&every=10
// and, for a run that keeps no family tree, tree=off.

// The CSV row intervals the page's form takes, and so every link it makes.
export const ROW_EVERY = { lowest: 1, highest: 1000000, usual: 10 };

const WHOLE = /^-?\d+$/;

// What a link's tree takes: on, the run keeps the tree of the living, as
// every link without the key does; off, it keeps none.
const TREE = { on: true, off: false };

export function linkHash(keys, values, every, tree = true) {
  const parts = [];
  keys.forEach(({ key, defaultValue }, index) => {
    if (key === 'seed' || values[index] !== defaultValue)
      parts.push(`${key}=${values[index]}`);
  });
  if (every !== ROW_EVERY.usual)
    parts.push(`every=${every}`);
  if (!tree)
    parts.push('tree=off');
  return `#${parts.join('&')}`;
}

// The values, row interval and tree a link asks for; throws with what is wrong.
// A setting takes the values settingKeys gives it; the form then asks for
// the dialogue's own range.
export function parseLinkHash(hash, keys) {
  const values = keys.map(({ defaultValue }) => defaultValue);
  let every = ROW_EVERY.usual;
  let tree = true;
  const text = hash.replace(/^#/, '');
  if (text === '')
    return null;
  const seen = new Set();
  for (const part of text.split('&')) {
    const equals = part.indexOf('=');
    const key = decodeURIComponent(equals < 0 ? part : part.slice(0, equals));
    const value = equals < 0 ? '' : decodeURIComponent(part.slice(equals + 1));
    if (seen.has(key))
      throw new Error(`the link names ${key} twice`);
    seen.add(key);
    if (key === 'tree') {
      if (!Object.hasOwn(TREE, value))
        throw new Error(`the link's tree must be on or off, not "${value}"`);
      tree = TREE[value];
      continue;
    }
    if (!WHOLE.test(value))
      throw new Error(`the link's ${key} is not a whole number: "${value}"`);
    const number = Number(value);
    if (key === 'every') {
      if (number < ROW_EVERY.lowest || number > ROW_EVERY.highest)
        throw new Error(`the link's every must be from ${ROW_EVERY.lowest} to ${ROW_EVERY.highest}, not ${value}`);
      every = number;
      continue;
    }
    const index = keys.findIndex((entry) => entry.key === key);
    if (index < 0)
      throw new Error(`the link names no setting of GENOTA: "${key}"`);
    const { lowest, highest, label } = keys[index];
    if (number < lowest || number > highest)
      throw new Error(`the link's ${key} (${label ?? key}) is outside ${lowest} to ${highest}: ${value}`);
    values[index] = number;
  }
  return { values, every, tree };
}
