#include "bench_application.h"
#include "state/app_state.h"
#include "visualization/cube_scene.h"
#include "visualization/widgets/cube_renderer.h"
#include "visualization/widgets/three_d_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// A new attitude on every call, so nothing can be reused from the last frame.
struct Turning {
  double roll = 10.0, pitch = -20.0, yaw = 30.0;
  void step() {
    roll += 1.3;
    pitch += 0.7;
    yaw += 2.1;
  }
};

void BM_CubeGeometry(benchmark::State& state) {
  Turning t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zirn::visibleFaces({zirn::sensorCube(t.roll, t.pitch, t.yaw)}));
    t.step();
  }
}
BENCHMARK(BM_CubeGeometry);

// Reading and decoding the six face pictures, done once per run.
void BM_LoadFacePictures(benchmark::State& state) {
  zirn::FacePictures pictures;
  for (auto _ : state) benchmark::DoNotOptimize(zirn::loadFacePictures(pictures));
}
BENCHMARK(BM_LoadFacePictures)->Unit(benchmark::kMicrosecond);

// One frame of the 3D view: fill the 250 × 250 canvas, cull, sort and paint
// the textured faces with their outlines.
void BM_RenderCube(benchmark::State& state) {
  const zirn::FacePictures* pictures = zirn::sharedFacePictures();
  if (pictures == nullptr) {
    state.SkipWithError("face pictures not found");
    return;
  }
  Turning t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zirn::renderCubeImage(t.roll, t.pitch, t.yaw, pictures));
    t.step();
  }
}
BENCHMARK(BM_RenderCube)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One 50 ms tick of the panel with a changed attitude, painted at once.
void BM_ThreeDViewTick(benchmark::State& state) {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zirn_benchmarks";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  zirn::AppState app_state;
  zirn::ThreeDView view(app_state);
  view.show();
  QApplication::processEvents();
  Turning t;
  for (auto _ : state) {
    app_state.samples.roll = t.roll, app_state.samples.pitch = t.pitch, app_state.samples.yaw = t.yaw;
    view.refresh();
    view.repaint();
    t.step();
  }
}
BENCHMARK(BM_ThreeDViewTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Jitter below the cube's step: only the three angle texts repaint.
void BM_ThreeDViewAnglesOnly(benchmark::State& state) {
  benchApplication();
  zirn::AppState app_state;
  QWidget window;
  zirn::ThreeDView view(app_state, &window);
  window.resize(400, 600);
  window.show();
  QApplication::processEvents();
  double jitter = 0;
  for (auto _ : state) {
    jitter = jitter > 0.03 ? 0 : jitter + 0.0013;
    app_state.samples.roll = 10 + jitter, app_state.samples.pitch = 20 - jitter, app_state.samples.yaw = 30 + jitter;
    view.refresh();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ThreeDViewAnglesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
