// Writes a record file for looking at the viewer by hand and for the screenshots:
//   make_viewer_run FILE LINES [D|U] [360|720] [fixture]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "viewer_runs.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_viewer_run FILE LINES [D|U] [360|720] [fixture]\n");
    return 2;
  }
  SViewerRun run;
  run.lines = std::atoi(argv[2]);
  if (argc > 3) run.direction = argv[3][0];
  if (argc > 4) run.pixels = std::atoi(argv[4]);
  if (run.pixels == 360) run.countsPerLine = 2;
  run.wall = !(argc > 5 && std::string(argv[5]) == "fixture");
  run.startDepthM = run.direction == 'U' ? 1.0 + run.lines * ViewerRunStepUm(run) / 1e6 : 1.0;
  run.job = "Route 12 km 4.2";
  run.hole = "B-07";
  run.operatorName = "Sato";
  if (!WriteViewerRun(argv[1], run)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
