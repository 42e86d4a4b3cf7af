// The "About this model" panel's list of settings: each under the label the
// form gives it, with what it does in the world.
const WHAT_IT_DOES = {
  noofbugs: 'How many bugs the world starts with.',
  range: 'How far apart the bugs\' genes may lie at the start: the larger, the more varied the first bugs.',
  ininumber: 'How many bacteria are scattered over the field at the start.',
  probact: 'The chance, in percent, that each of the eleven tries a turn makes puts a new bacterium on the field.',
  garden: 'A rectangle of the field where bacteria grow thickly, besides those that grow anywhere.',
  gardenxsz: 'The width of the Garden of Eden, in pixels of the field.',
  gardenysz: 'The height of the Garden of Eden, in pixels of the field.',
  seed: 'Where the world\'s random numbers start: the same seed and settings give the same run, every time.',
  maxenergy: 'The most energy a bug can hold; it also sets the steps of the colour scale (a thirteenth of it each).',
  initialenergy: 'The energy every bug starts with.',
  breedenergy: 'A bug with more energy than this, and old enough, splits in two.',
  breedage: 'A bug older than this many turns, and rich enough, splits in two.',
  bactenergy: 'The energy a bug gains for each bacterium it eats.',
  changesize: 'Whether a bug\'s size can change when it splits; a bug of size s then moves only every s turns.',
  maxsize: 'The largest size a bug can reach by splitting.',
  startsize: 'The size, in pixels, of every bug at the start.',
  newenergytype: 'How a new bug gets its energy: 1, a fixed amount; any other value, a share of its parent\'s.',
  newenergy: 'The fixed energy of a new bug.',
  percentenergy: 'The share of its parent\'s energy, in percent, that a new bug takes.',
  redraw: 'Whether a bug that rests this turn is drawn again in place, so that its colour follows its energy.',
  sizerndtype: 'How a size change comes: 1, as a step of its own at each split; 2, as one of seven outcomes of the mutation.',
};

// The settings' list as term and description, in file order.
export function describeSettings(list, keys) {
  for (const { key, label } of keys) {
    const term = document.createElement('dt');
    term.textContent = label;
    const description = document.createElement('dd');
    description.textContent = WHAT_IT_DOES[key] ?? '';
    list.append(term, description);
  }
}
