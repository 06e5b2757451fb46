/*
 * Builds the 128-parameter tree and ties it to the kernel: the constructor creates the parameters,
 * sends each its starting value once, then installs callbacks so later writes through the tree
 * reach the kernel, reads come from it, and values display with two decimals.
 */
#include "audiounit/MOQ_Ornitone_Extension_Parameters.h"

#include "platform/foundation/CLocale.h"

MOQ_Ornitone_Extension_Parameters::MOQ_Ornitone_Extension_Parameters(
    std::shared_ptr<KernelParameterAccess> kernelAdapter)
    : adapter_(std::move(kernelAdapter)) {
    createParameters();
    parameterTree_ = AUParameterTree::createTreeWithChildren(groups_);

    // The initial values reach the kernel once, directly: the callbacks are not
    // installed yet, so nothing is sent twice.
    for (const auto& param : parameterTree_->allParameters()) adapter_->setParameter(param.get(), 1.0f);

    // The callbacks hold their own copy of the adapter pointer, so they keep it alive without
    // reaching back into this object.
    std::shared_ptr<KernelParameterAccess> adapter = adapter_;
    parameterTree_->setImplementorValueObserver(
        [adapter](AUParameter* param, AUValue value) { adapter->setParameter(param, value); });
    parameterTree_->setImplementorValueProvider(
        [adapter](AUParameter* param) { return adapter->valueForParameter(param); });
    parameterTree_->setImplementorStringFromValueCallback([](AUParameter* param, const AUValue* value) {
        // A null value pointer means the parameter's present value; a value of 0.5 shows as
        // "0.50".
        AUValue v = value ? *value : param->value();
        return foundation::formatC("%.2f", static_cast<double>(v));
    });
}

void MOQ_Ornitone_Extension_Parameters::createParameters() {
    std::vector<std::shared_ptr<AUParameterNode>> params;
    // Addresses 0 to 127 become identifiers kParameter0 to kParameter127, each starting at 1.0.
    for (AUParameterAddress a = 0; a < kParameterCount; ++a) {
        auto param = AUParameterTree::createParameterWithIdentifier(
            "kParameter" + std::to_string(a), "Parameter " + std::to_string(a), a, 0.0f, 1.0f,
            kAudioUnitParameterUnit_Generic, std::nullopt,
            kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable, std::nullopt, std::nullopt);
        param->setValue(1.0f);
        params.push_back(std::move(param));
    }
    groups_.push_back(AUParameterTree::createGroupWithIdentifier("kGlobalParameters", "MOQ Ornitone Global",
                                                                 std::move(params)));
}
