// The canvas update, run by the engine each frame before the cameras
// render: first the rectangular clip masks clip, then every graphic queued
// since the last update rebuilds (vertices, material, update complete).
// A graphic queues itself when marked dirty. Main thread only.
#pragma once

namespace Runtime::UI {

class Graphic;
class RectMask2D;

class CanvasUpdateRegistry {
 public:
  static void RegisterGraphicForRebuild(Graphic* graphic);
  static void RegisterClipper(RectMask2D* clipper);
  static void UnregisterClipper(RectMask2D* clipper);
  static void PerformUpdate();
  // Graphics waiting for the next update.
  static int pendingCount();
};

}  // namespace Runtime::UI
