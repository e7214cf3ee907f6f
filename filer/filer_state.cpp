/*
 * Keeps one FilerState, made on the first call, for every caller.
 */
#include "filer_state.h"

FilerState& TheFilerState() {
  static FilerState state;
  return state;
}
