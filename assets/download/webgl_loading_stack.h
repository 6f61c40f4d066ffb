// The loading stack's per-frame step, in the order the client runs it: the
// background downloads, the download scheduler, the disk-cache writes, the
// base resources when they exist, and the download of all bundles while it
// runs. The client runs it inside the boot loader's step, the last of its
// loading block; the bundle cache is stepped earlier in that block, so a
// driver without the host (a tool, a bench) steps the bundle cache first and
// then this. Main thread only.
#pragma once

namespace SrpEngine::WebGL {

class WebGLLoadingStack {
 public:
  static void Update();
};

}  // namespace SrpEngine::WebGL
