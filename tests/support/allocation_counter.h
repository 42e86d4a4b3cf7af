#pragma once

// The test program's global allocation functions are replaced by counting
// ones, so that a test can show that a piece of code allocates nothing: take
// the count before and after it, and compare.
long allocationsSoFar();
