/*
 * Runs a level between −1 (silence) and 0 (full) through attack, hold, decay, sustain and release,
 * one value per tick of 16 samples. setControlRate() must precede setup(), which stores the stage
 * lengths in ticks. trigger() and release() start segments from those lengths, and tick() moves to
 * the next stage when the countdown runs out. A segment already running keeps its old length and
 * target when setup() is called again.
 */
#include "effects/engines/sample/ShapedEnvelope.h"

#include <algorithm>

ShapedEnvelope::ShapedEnvelope()
{
    hold(-1.0f);
}

void ShapedEnvelope::setup(float attackSeconds, int32_t attackType, float attackAmount, float holdSeconds,
                           float decaySeconds, int32_t decayType, float decayAmount, float sustain,
                           float releaseSeconds, int32_t releaseType, float releaseAmount)
{
    attack_ = static_cast<int32_t>(controlRate_ * attackSeconds);
    hold_ = static_cast<int32_t>(controlRate_ * holdSeconds);
    decay_ = static_cast<int32_t>(controlRate_ * decaySeconds);
    release_ = static_cast<int32_t>(controlRate_ * releaseSeconds);
    attackType_ = attackType;
    decayType_ = decayType;
    releaseType_ = releaseType;
    attackAmount_ = attackAmount;
    decayAmount_ = decayAmount;
    releaseAmount_ = releaseAmount;
    sustain_ = std::clamp(sustain, -1.0f, 0.0f);
}

void ShapedEnvelope::setControlRate(float sampleRate)
{
    controlRate_ = sampleRate / 16.0f;
}

// A level held for a billion ticks: 4 days at 44.1 kHz.
void ShapedEnvelope::hold(float level)
{
    segment_.start(level, level, kForever, dsp::EnvelopeSegment::kLinear, 0.0f);
}

void ShapedEnvelope::trigger()
{
    startAttack();
}

void ShapedEnvelope::startAttack()
{
    // A stage without ticks passes straight on, so with zero attack, hold and decay the trigger
    // lands on the sustain level at once.
    if (attack_ <= 0) {
        startHold();
        return;
    }
    segment_.start(-1.0f, 0.0f, attack_, attackType_, attackAmount_);
    stage_ = kAttack;
    countdown_ = attack_;
}

void ShapedEnvelope::startHold()
{
    if (hold_ <= 0) {
        startDecay();
        return;
    }
    segment_.start(0.0f, 0.0f, hold_, dsp::EnvelopeSegment::kLinear, 0.0f);
    stage_ = kHold;
    countdown_ = hold_;
}

void ShapedEnvelope::startDecay()
{
    if (decay_ < 1) {
        jumpToSustain();
        return;
    }
    segment_.start(0.0f, sustain_, decay_, decayType_, decayAmount_);
    stage_ = kDecay;
    countdown_ = decay_;
}

void ShapedEnvelope::jumpToSustain()
{
    hold(sustain_);
    stage_ = kSustain;
    countdown_ = kForever;
}

void ShapedEnvelope::release()
{
    // A second release would otherwise restart the fade at full length.
    if (stage_ == kRelease)
        return;
    stage_ = kRelease;
    if (release_ > 0) {
        // Starting from the last output avoids a jump when the note ends in mid-attack or
        // mid-decay.
        segment_.start(output_, -1.0f, release_, releaseType_, releaseAmount_);
        countdown_ = release_;
    } else {
        hold(-1.0f);
        countdown_ = kForever;
    }
}

void ShapedEnvelope::kill()
{
    hold(-1.0f);
    stage_ = kRelease;
    countdown_ = kForever;
}

float ShapedEnvelope::tick()
{
    // After a trigger with an attack of 2 ticks, two calls count down and the third changes stage,
    // then still delivers a value from the new segment.
    if (countdown_-- <= 0) {
        switch (stage_) {
        case kAttack:
            startHold();
            break;
        case kHold:
            startDecay();
            break;
        case kDecay:
            jumpToSustain();
            break;
        case kRelease:
            hold(-1.0f);
            countdown_ = kForever;
            break;
        default:
            countdown_ = kForever;
            break;
        }
    }
    output_ = segment_.next();
    return output_;
}
