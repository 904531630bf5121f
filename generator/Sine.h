// The sine generator on the line output.
//
// Sample k of a buffer, with n = size div 2 samples per buffer:
//   i     = filledCount * n + k                 (index since the output was started)
//   t     = i / frameRate
//   phase = t * 3.14159 * 2 * frequency         (multiplied in this order; 3.14159, not pi)
//   s     = Round(sin(phase) * amplitude)       (extended precision, halves to even)
// stored as 16-bit little-endian. The phase comes from the index, so buffers join without
// a jump while the frequency stays. The index is 64-bit: it does not wrap in any run
// (a 32-bit one would after 2^31 samples, about 27 hours at 22050 frames per second).
#pragma once

#include <cstdint>
#include <string>

namespace generator {

// What the generator plays: an amplitude (the peak sample value, the amplitude slider's
// position) and a frequency (the frequency slider's position, in Hz; a tool may hold the
// generator at a higher one, instrument::Instrument::kMaxHeldFrequency).
constexpr int kMinAmplitude = 0;
constexpr int kMaxAmplitude = 32767;
constexpr int kMinFrequency = 20;   // Hz
constexpr int kMaxFrequency = 999;  // Hz, the frequency slider's top

// Fills `sizeBytes` bytes of `buffer` (size div 2 samples). A frame rate of 0 or less
// gives silence. Samples are kept within the 16-bit range whatever the amplitude.
void FillBuffer(void* buffer, int sizeBytes, std::int64_t filledCount, int frameRate, int frequency,
                int amplitude);

// One sample by its index, by the formula above. FillBuffer gives the same samples by a
// cheaper road where it can.
std::int16_t SampleAt(std::int64_t index, int frameRate, int frequency, int amplitude);

// The set voltage before its 20 mV steps, what the source's needle meter shows and what a
// calibration factor of the source is taken against: amplitude / 7 * 0.24 * 1.7 mV.
double SetVoltage(int amplitude);
// The set voltage of the readout: m = Round(amplitude * 1.71 / 22 * 0.21 * 3.5 / 20) * 20 mV.
std::int64_t SetMillivolts(int amplitude);

// "50 Hz" (frequency readout) and "frekvence [50Hz]" (label between the sliders).
std::string FrequencyText(int frequency);
std::string FrequencyLabel(int frequency);

// The frequency never stays below 20 Hz.
constexpr int LimitFrequency(int position) { return position < kMinFrequency ? kMinFrequency : position; }

}  // namespace generator
