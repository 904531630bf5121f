#include "audioio/Backend.h"

#include <memory>
#include <mutex>
#include <thread>

#include "audioio/AlsaModule.h"
#include "audioio/PulseBackend.h"

namespace audioio {

namespace {

BackendFactory gFactory = nullptr;

// An ALSA stream opened on a worker thread. Opening an ALSA device may block (one in use
// blocks its open), so the window thread never waits for the worker: closing abandons an
// attempt that is still opening (the worker then closes what it opened and tells no one)
// and closes one that has finished.
struct AlsaAttempt {
  std::mutex mutex;  // between the worker and the window thread only, never held while opening
  bool abandoned = false;
  bool finished = false;
  std::unique_ptr<AlsaStream> alsa = NewAlsaStream();  // present: a card was found, so the module loaded
};

// The sound server first; ALSA only where no server answers and ALSA has a card. Each
// open tries again in this order, so a server that appears later is used from the next
// open on.
class ServerOrAlsaBackend : public AudioBackend, private StreamClient {
 public:
  ~ServerOrAlsaBackend() override { Close(); }

  bool Begin(const StreamFormat& format, StreamClient& client, std::string& error) override {
    Close();
    client_ = &client;
    format_ = format;
    serverRan_ = false;
    pulse_ = std::make_unique<PulseBackend>();
    if (pulse_->Begin(format, *this, error)) return true;
    pulse_.reset();
    if (!AlsaCardPresent()) return false;  // nothing to fall back on: said at once
    BeginAlsa(error);
    return true;
  }

  void Close() override {
    if (pulse_) pulse_->Close();  // no server callback (which may begin ALSA) runs after this
    pulse_.reset();
    if (!attempt_) return;
    bool finished;
    {
      std::lock_guard lock(attempt_->mutex);
      attempt_->abandoned = true;
      finished = attempt_->finished;
    }
    if (finished) {
      worker_.join();  // it has only to return
      attempt_->alsa->Close();
    } else {
      worker_.detach();  // still opening: it cleans up after itself
    }
    attempt_.reset();
  }

  std::string DeviceName() const override { return pulse_ ? pulse_->DeviceName() : std::string(); }
  void Rewrite() override {
    if (pulse_) pulse_->Rewrite();
  }
  void SetFragment(int frames) override {
    if (pulse_) pulse_->SetFragment(frames);
  }

 private:
  // The server's main loop thread.
  void Process(std::int16_t* samples, int frames) override { client_->Process(samples, frames); }
  void Opened() override {
    serverRan_ = true;
    client_->Opened();
  }
  void Moved() override { client_->Moved(); }
  void Lost() override { client_->Lost(); }
  void DeviceRate(int framesPerSecond) override { client_->DeviceRate(framesPerSecond); }
  void Fragment(int frames) override { client_->Fragment(frames); }
  void Unplayed(int frames) override { client_->Unplayed(frames); }
  int Rewind(int frames) override { return client_->Rewind(frames); }
  void Failed(const char* text) override {
    if (serverRan_ || !AlsaCardPresent()) {
      client_->Failed(text);
      return;
    }
    BeginAlsa(text);
  }

  // `serverError` is what the user is told if ALSA fails too: the server's reason is the
  // one the user can act on.
  void BeginAlsa(const std::string& serverError) {
    attempt_ = std::make_shared<AlsaAttempt>();
    worker_ = std::thread([attempt = attempt_, format = format_, client = client_, serverError] {
      std::string ignored;
      const bool opened = attempt->alsa->Open(format, *client, ignored);
      std::lock_guard lock(attempt->mutex);
      if (attempt->abandoned) {
        attempt->alsa->Close();
        return;
      }
      attempt->finished = true;
      if (opened && attempt->alsa->Start(ignored))
        client->Opened();
      else
        client->Failed(serverError.c_str());
    });
  }

  StreamClient* client_ = nullptr;
  StreamFormat format_{};
  std::unique_ptr<PulseBackend> pulse_;
  bool serverRan_ = false;  // the server's main loop thread
  std::shared_ptr<AlsaAttempt> attempt_;
  std::thread worker_;
};

}  // namespace

void SetBackendFactory(BackendFactory factory) { gFactory = factory; }

std::unique_ptr<AudioBackend> MakeBackend() {
  return gFactory ? gFactory() : std::make_unique<ServerOrAlsaBackend>();
}

}  // namespace audioio
