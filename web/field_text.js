// The field in words, for whoever cannot see it: the generation, the
// population and the gene means of the world as it stands, read from its CSV
// row; and what the field's own status line shows, since its generation and
// averages are live only while the t and g keys make them so.

// One decimal, as the status line writes its averages.
function mean(text) {
  return text === '' ? 'none' : Number(text).toFixed(1);
}

// "Generation 100, population 12. Gene means 0 to 5: 0.6, ...; mean size 3.0."
export function fieldWords(row) {
  const [generation, population, ...rest] = row.split(',');
  const genes = rest.slice(0, 6).map(mean).join(', ');
  const words = `Generation ${generation}, population ${population}.`;
  return Number(population) === 0 ? `${words} Every bug has died.`
    : `${words} Gene means 0 to 5: ${genes}; mean size ${mean(rest[6])}.`;
}

export function statusNote({ showsGeneration, refreshesAverages }) {
  const generation = showsGeneration ? 'its generation is live'
    : 'its generation stays as it was last shown (t makes it live)';
  const averages = refreshesAverages ? 'its averages follow every birth and death'
    : 'its averages are those of the last time they were shown (g shows them now and keeps them live)';
  return `The field's status line: ${generation}; ${averages}.`;
}

// A polite live region that speaks at most once every `interval`
// milliseconds: a text that comes sooner waits, and only the last one is said.
export function throttledRegion(element, interval, { clock = () => performance.now(), later = setTimeout } = {}) {
  let spokenAt = -Infinity;
  let waiting = null;
  let timer = null;

  function speak() {
    timer = null;
    if (waiting !== null && waiting !== element.textContent)
      element.textContent = waiting;
    waiting = null;
    spokenAt = clock();
  }

  return (text) => {
    waiting = text;
    const wait = spokenAt + interval - clock();
    if (wait <= 0 && timer === null)
      speak();
    else if (timer === null)
      timer = later(speak, wait);
  };
}
