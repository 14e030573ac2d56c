// The small polymorphic base of members that engines embed (clippers,
// compressor channels).
#pragma once

namespace dsp {

// Its only virtual operation is the destructor, so that an engine can own a
// component through a base pointer.
class DspComponent
{
public:
    DspComponent() = default;
    virtual ~DspComponent() = default;

protected:
    DspComponent(const DspComponent&) = default;
    DspComponent& operator=(const DspComponent&) = default;
};

}  // namespace dsp
