// A link holds the seed and the settings that differ from the defaults, so
// that whoever opens it sees the same world from generation 0:
// #seed=5&garden=1&every=10
const INT16 = /^-?\d{1,6}$/;

export function linkHash(keys, values, every) {
  const parts = [];
  keys.forEach(({ key, defaultValue }, index) => {
    if (key === 'seed' || values[index] !== defaultValue)
      parts.push(`${key}=${values[index]}`);
  });
  if (every !== 10)
    parts.push(`every=${every}`);
  return `#${parts.join('&')}`;
}

// The values and row interval a link asks for; throws with what is wrong.
export function parseLinkHash(hash, keys) {
  const values = keys.map(({ defaultValue }) => defaultValue);
  let every = 10;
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
    if (!INT16.test(value))
      throw new Error(`the link's ${key} is not a whole number: "${value}"`);
    const number = Number(value);
    if (key === 'every') {
      if (number < 1 || number > 1000000)
        throw new Error(`the link's every must be from 1 to 1000000, not ${number}`);
      every = number;
      continue;
    }
    const index = keys.findIndex((entry) => entry.key === key);
    if (index < 0)
      throw new Error(`the link names no setting of GENOTA: "${key}"`);
    if (number < -32768 || number > 32767)
      throw new Error(`the link's ${key} is outside -32768 to 32767: ${number}`);
    values[index] = number;
  }
  return { values, every };
}
