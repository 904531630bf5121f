// What the window says about the sound devices: whether the input's readings are live,
// and the text of what is wrong (empty when all is well): Czech for the caption, in the
// locale's language for standard error.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace instrument {

// A capture buffer lasts 250 ms; a reading older than four of them is not shown as
// current.
constexpr long long kStaleInputMs = 1000;
// The first data may take a couple of seconds after a start (seen up to 2.3 s); only
// after this long without any is the input said to deliver nothing.
constexpr long long kFirstDataMs = 3000;

struct SoundFacts {
  bool inputRunning = false;
  std::string inputError;      // why the input is not running
  long long inputBuffers = 0;  // capture buffers since the input's start
  long long inputAgeMs = -1;   // since the last capture buffer, or the start if none
  bool outputRunning = false;
  std::string outputError;  // why the output is not running
  // Other running instances that play into the same output (their PIDs): what both
  // generators play adds up there.
  std::vector<long long> otherInstances;
};

// The input delivers: running, and a buffer came within kStaleInputMs.
bool InputLive(const SoundFacts& facts);
// Text of the problem, empty when all is well: Czech for the window, or in the locale's
// language for standard error (`czech` false: English).
QString SoundProblem(const SoundFacts& facts, bool czech = true);
// Why the input delivers nothing, in the caption's own words ("zvukový server neběží",
// "zvukový vstup nedodává data"): what a needle row shows on its case while it lacks data.
// Empty while it delivers, while its first data is awaited, or where no reason is known.
QString InputReason(const SoundFacts& facts, bool czech = true);
// Why the output is not running, in the same words; empty while it runs.
QString OutputReason(const SoundFacts& facts, bool czech = true);
// The part of it that says which other instances play into the same output.
QString SharedOutput(const std::vector<long long>& otherInstances, bool czech = true);
// True if the problem is one that standard error should hear of (a device that cannot
// be opened), not only a short wait for data.
bool WorthLogging(const SoundFacts& facts);

}  // namespace instrument
