#include "audioio/Backend.h"

#include "audioio/PulseBackend.h"
#include "audioio/RtAudioBackend.h"
#include "common/Messages.h"

namespace audioio {

namespace {

BackendFactory gFactory = nullptr;

// The sound server first; ALSA only where no server answers. Each open tries again in
// this order, so a server that appears later is used from the next open on.
class ServerOrAlsaBackend : public AudioBackend {
 public:
  bool Open(const StreamFormat& format, StreamClient& client, std::string& error) override {
    Close();
    active_ = std::make_unique<PulseBackend>();
    if (active_->Open(format, client, error)) return true;
    auto alsa = std::make_unique<RtAudioBackend>();
    std::string ignored;  // the server's reason is the one the user can act on
    if (alsa->Open(format, client, ignored)) {
      active_ = std::move(alsa);
      return true;
    }
    active_.reset();
    return false;
  }
  bool Start(std::string& error) override {
    if (active_) return active_->Start(error);
    error = kavolt::audio::kNotOpen.czech;
    return false;
  }
  void Close() override {
    if (active_) active_->Close();
    active_.reset();
  }
  std::string DeviceName() const override { return active_ ? active_->DeviceName() : std::string(); }

 private:
  std::unique_ptr<AudioBackend> active_;
};

}  // namespace

void SetBackendFactory(BackendFactory factory) { gFactory = factory; }

std::unique_ptr<AudioBackend> MakeBackend() {
  return gFactory ? gFactory() : std::make_unique<ServerOrAlsaBackend>();
}

}  // namespace audioio
