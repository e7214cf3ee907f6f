#include "viewer_state.h"

ViewerState& TheViewerState() {
  static ViewerState state;
  return state;
}
