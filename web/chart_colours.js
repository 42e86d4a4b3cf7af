// The charts' colours and line styles. The six genes take a palette made to
// stay apart under the common colour-vision deficiencies (red-weak,
// green-weak and blue-weak sight), and the mean size the page's own text
// colour, black or white with the scheme. A colour always means the same
// quantity; which world a line is of is told by its dashes, so a branch adds
// one line style to the legend rather than seven more colours.
export const GENE_COLOURS = ['#e69f00', '#56b4e9', '#009e73', '#0072b2', '#d55e00', '#cc79a7'];
export const POPULATION_COLOUR = '#dd00dd';
export const WORLD_DASHES = [[], [6, 4]];
export const WORLD_STYLES = ['solid', 'dashed'];
