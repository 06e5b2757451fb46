#pragma once
// Binds the parameter tree's callbacks to the kernel adapter: values set through
// the tree go to the kernel's table, values read through the tree come from it.
// Holds the adapter, so the adapter lives at least as long as the tree.

#include "audiounit/KernelParameterAccess.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"

#include <memory>

class KernelAdapterParameterAccess : public KernelParameterAccess {
public:
    explicit KernelAdapterParameterAccess(std::shared_ptr<MOQ_Ornitone_ExtensionDSPKernelAdapter> adapter)
        : adapter_(std::move(adapter)) {}

    void setParameter(AUParameter* parameter, AUValue value) override {
        adapter_->setParameter(parameter->address(), value);
    }
    AUValue valueForParameter(AUParameter* parameter) override {
        return adapter_->valueForParameter(parameter->address());
    }

private:
    std::shared_ptr<MOQ_Ornitone_ExtensionDSPKernelAdapter> adapter_;
};
