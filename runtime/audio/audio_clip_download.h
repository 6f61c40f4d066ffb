// "Download as an audio clip": a GET whose body becomes a clip through the
// WAV reader. The transfer is bounded in time and size, so a stalled or
// oversized one fails instead of holding its owner. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "runtime/assets/media_assets.h"
#include "runtime/audio/wav_reader.h"
#include "runtime/http/http_client.h"
#include "runtime/http/web_request.h"
#include "runtime/scene/object.h"

namespace Runtime {

struct AudioClipDownloadSettings {
  std::size_t maxBodyBytes = kWavBodyLimit;
  int timeoutSeconds = 30;
};

class AudioClipDownload {
 public:
  // Called once from the client's Poll: the clip on success, else null and
  // the reason. May destroy the download.
  using Completed = std::function<void(AudioClip* clip, const std::string& error)>;

  // Sends at once; a send that cannot start completes at the next Poll.
  static std::unique_ptr<AudioClipDownload> Start(std::string url, HttpClient& client,
                                                  const AudioClipDownloadSettings& settings, Completed completed);
  // Destroying aborts an unfinished transfer; its callback never runs.
  ~AudioClipDownload() = default;

  bool IsDone() const { return done_; }
  AudioClip* clip() const { return clip_.Get(); }
  const std::string& error() const { return error_; }
  const std::string& url() const { return request_->Url(); }

 private:
  AudioClipDownload() = default;
  void Finish(WebRequest& request);

  std::unique_ptr<WebRequest> request_;
  std::size_t maxBodyBytes_ = kWavBodyLimit;
  Completed completed_;
  Ref<AudioClip> clip_;
  std::string error_;
  bool done_ = false;
};

}  // namespace Runtime
