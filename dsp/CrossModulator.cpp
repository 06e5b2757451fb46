/*
 * Modulates a second signal by the spectrum of a first. Each frame the first is analysed into
 * complex, which also refreshes the semitone bands every eighth frame. The second is then
 * transformed into complex2, and the onComplex hook multiplies it by the first spectrum before the
 * inverse transform and overlap-add.
 */
#include "dsp/CrossModulator.h"

#include "dsp/Spectro.h"

namespace SPECTRO {

CrossModulator::CrossModulator(int32_t frameSize, int32_t overlap, float samplerate)
    : FFTBase(frameSize, overlap, samplerate) {
    // The base constructor ran only FFTBase::init, so this class's own buffers are sized here.
    sizeOwnBuffers();
}

void CrossModulator::sizeOwnBuffers() {
    input2.ensure(fftFrameSize);
    complex2.ensure(2 * (fftFrameSize + 1));
    // Reallocated and zero-filled on every call, so each bin maps to band 0 until
    // createChromaticBands runs.
    chromaticIndex = std::make_unique<int32_t[]>(static_cast<size_t>(fftFrameSize2) + 1);
}

void CrossModulator::init() {
    FFTBase::init();
    sizeOwnBuffers();
}

void CrossModulator::process(float* /*buffer*/, int32_t /*count*/) {}

void CrossModulator::process(float* first, float* second, int32_t count) {
    if (first == nullptr || second == nullptr || count <= 0 || input.getBuffer() == nullptr ||
        output.getBuffer() == nullptr || input2.getBuffer() == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // Written before fifoStep advances iterator, so both FIFOs use the same position, and
        // fifoStep shifts input2 together with input.
        input2[iterator] = second[i];
        second[i] = fifoStep(first[i], input2.getBuffer());
    }
}

void CrossModulator::setRange(int32_t from, int32_t to) {
    lRangeFrom = from;
    lRangeTo = to;
}

void CrossModulator::onBufferReady() {
    // The first spectrum must already be in complex when complex2buffer runs, because its
    // onComplex call reads it in crossmodulate.
    buffer2complex(input.getBuffer(), complex.getBuffer());
    complex2frequencies(complex.getBuffer());
    buffer2complex(input2.getBuffer(), complex2.getBuffer());
    complex2buffer(complex2.getBuffer(), output.getBuffer());
}

void CrossModulator::onAnalysis(float* /*freqs*/, float* /*mags*/) {
    // The counter starts at 0, so the bands are built on the first frame and then on frames 8, 16
    // and so on.
    if (takeCount(lAnalysisCounter, 8)) createChromaticBands();
}

void CrossModulator::onComplex(float* spectrum) {
    if (spectrum != nullptr && spectrum == complex2.getBuffer()) crossmodulate();
}

void CrossModulator::createChromaticBands() {
    if (assignBinsToBands(scala, chromaticIndex.get(), magnitudes.getBuffer(), frequencies.getBuffer(),
                          phases.getBuffer(), fftFrameSize2))
        scala.chromaticScaleSums(lRangeFrom, lRangeTo);
}

void CrossModulator::crossmodulate() {
    float* first = complex.getBuffer();
    float* second = complex2.getBuffer();
    if (first == nullptr || second == nullptr || !chromaticIndex) return;
    const float* levels = scala.getChromatic(0, Scala::kNoteLimit, true);
    const int32_t n = fftFrameSize;
    for (int32_t j = 0; j <= fftFrameSize2; ++j) {
        // The band number indexes the levels directly, although they are stored by note.
        const float g = levels[chromaticIndex[j]];
        for (int32_t p : {2 * j, 2 * j + 1, 2 * n - 1 - 2 * j, 2 * n - 2 - 2 * j})
            second[p] *= (first[p] * fAmount) * g;
    }
}

} // namespace SPECTRO
