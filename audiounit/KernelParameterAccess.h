#pragma once
// What the parameter tree needs of the kernel adapter: store a value in the
// kernel's table (which queues it for the script) and read the stored value back.
// The kernel adapter implements it; the tree's callbacks hold it by shared
// reference, so it lives at least as long as the tree.

#include "platform/audio/AUParameter.h"

class KernelParameterAccess {
public:
    virtual ~KernelParameterAccess() = default;
    virtual void setParameter(AUParameter* parameter, AUValue value) = 0;
    virtual AUValue valueForParameter(AUParameter* parameter) = 0;
};
