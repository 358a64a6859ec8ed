// Writes a record file for looking at the viewer by hand and for the screenshots, with ring
// snapshots of the simulated wall beside it at the given depths:
//   make_viewer_run FILE LINES [D|U] [360|720] [fixture|wall] [SNAPSHOT_DEPTH_M...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/di_bitmap.h"
#include "imaging/dib_bmp_file_jpeg.h"
#include "sim/sim_camera.h"
#include "viewer_runs.h"

namespace {

// The middle square of the ring frame the camera shows at `depthM`, as the snapshot button saves it.
bool WriteSnapshot(const std::string& recordPath, double depthM) {
  CSimCamera camera;
  const std::int64_t row = CSimCamera::WallRowAt(depthM * 1e6);
  camera.Prepare(row);
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(CSimCamera::kRows) * CSimCamera::kPitch);
  camera.RenderFrame(row, frame.data());
  RDIBitmap square;
  if (!square.Create(CSimCamera::kRows, CSimCamera::kRows)) return false;
  const int left = CSimCamera::kCentreX - CSimCamera::kRows / 2;
  for (int y = 0; y < CSimCamera::kRows; ++y)
    for (int x = 0; x < CSimCamera::kRows; ++x) {
      const std::uint8_t* p = &frame[static_cast<std::size_t>(y) * CSimCamera::kPitch + (left + x) * 4];
      std::uint8_t* q = square.Row(y) + x * 3;
      q[0] = p[2], q[1] = p[3], q[2] = p[0];  // frame: red, 0, blue, green
    }
  const std::string stem = recordPath.substr(0, recordPath.rfind('.'));
  char name[64];
  std::snprintf(name, sizeof name, "_%.3f.jpg", depthM);
  RDIBmpFileJpeg jpeg;
  return jpeg.Write(square, (stem + name).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_viewer_run FILE LINES [D|U] [360|720] [fixture|wall] [SNAPSHOT_DEPTH_M...]\n");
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
  for (int i = 6; i < argc; ++i)
    if (!WriteSnapshot(argv[1], std::atof(argv[i]))) {
      std::fprintf(stderr, "make_viewer_run: cannot write the snapshot at %s m\n", argv[i]);
      return 1;
    }
  return 0;
}
