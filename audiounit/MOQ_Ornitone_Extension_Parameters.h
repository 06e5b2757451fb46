#pragma once
// The unit's 128 generic parameters (addresses 0 to 127, range 0 to 1) in one
// group, and their binding to the kernel: values set through the tree go to the
// kernel, values read through the tree come from it.

#include "platform/audio/AUParameterTree.h"
#include "audiounit/KernelParameterAccess.h"

#include <memory>
#include <vector>

class MOQ_Ornitone_Extension_Parameters {
public:
    static constexpr AUParameterAddress kParameterCount = 128;

    explicit MOQ_Ornitone_Extension_Parameters(std::shared_ptr<KernelParameterAccess> kernelAdapter);

    const std::shared_ptr<AUParameterTree>& parameterTree() const { return parameterTree_; }

private:
    void createParameters();

    std::shared_ptr<AUParameterTree> parameterTree_ = std::make_shared<AUParameterTree>();
    std::shared_ptr<KernelParameterAccess> adapter_;
    std::vector<std::shared_ptr<AUParameterNode>> groups_;
};
