/*
 * Fetches a WAV over HTTP and decodes it into an AudioClip. Start configures the request, ties its
 * completion to Finish and only then sends it. Finish stores either a clip or an error text, then
 * hands both to the caller's callback. The completion captures the download as a raw pointer,
 * which holds because the download owns the request.
 */
#include "runtime/audio/audio_clip_download.h"

namespace Runtime {

std::unique_ptr<AudioClipDownload> AudioClipDownload::Start(std::string url, HttpClient& client,
                                                            const AudioClipDownloadSettings& settings,
                                                            Completed completed) {
  std::unique_ptr<AudioClipDownload> download(new AudioClipDownload());
  download->maxBodyBytes_ = settings.maxBodyBytes;
  download->completed_ = std::move(completed);
  download->request_ = WebRequest::Get(std::move(url));
  download->request_->SetTimeout(settings.timeoutSeconds);
  // One byte past the bound still arrives, so an oversized body is told from a full one.
  download->request_->SetMaxResponseBytes(settings.maxBodyBytes + 1);
  AudioClipDownload* self = download.get();
  download->request_->SetCompleted([self](WebRequest& request) { self->Finish(request); });
  download->request_->Send(client);
  return download;
}

void AudioClipDownload::Finish(WebRequest& request) {
  done_ = true;
  if (request.Result() != WebRequestResult::Success) {
    error_ = request.Result() == WebRequestResult::DataProcessingError && request.DownloadedBytes() > maxBodyBytes_
                 ? "body over " + std::to_string(maxBodyBytes_) + " bytes"
                 : request.Error();
  } else {
    // Taken out so the raw body is freed once decoded.
    const std::string body = request.TakeData();
    WavResult wav = ReadWav({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, maxBodyBytes_);
    if (!wav.ok) {
      error_ = std::move(wav.error);
    } else {
      clip_.Reset(New<AudioClip>());
      clip_->SetData(std::move(wav.data.samples), wav.data.channels, wav.data.frequency);
    }
  }
  if (completed_) {
    // The callback may destroy this object, so it is moved to a local first; called as a member,
    // it could free the function it is running from. No member is touched after the call.
    Completed done = std::move(completed_);
    done(clip_.Get(), error_);
  }
}

}  // namespace Runtime
