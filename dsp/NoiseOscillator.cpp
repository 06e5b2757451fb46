/*
 * Holds the noise source's settings and computes only freq, the fraction times the rate;
 * setSamplerate keeps it within 1 .. rate, while setFrequency recomputes it without that floor.
 */
#include "dsp/NoiseOscillator.h"

#include <algorithm>

NoiseOscillator::NoiseOscillator() {
    init();
    setSamplerate(44100.0f);
    setFrequency(fFrequency);
}

void NoiseOscillator::init() {
    noise = noise2 = last = inc = skip = 0.0f;
}

void NoiseOscillator::setSamplerate(float rate) {
    samplerate = rate;
    freq = fFrequency * rate;
    if (freq < 1.0f) freq = 1.0f;
    if (freq > rate) freq = rate;
}

void NoiseOscillator::setFrequency(float fraction) {
    fFrequency = std::clamp(fraction, 0.0f, 1.0f);
    freq = fFrequency * samplerate;
}
