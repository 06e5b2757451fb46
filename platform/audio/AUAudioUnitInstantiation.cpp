// The asynchronous side of AUAudioUnit: instantiation through the component
// registry and the view request, both answered on the component worker thread.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/audio/ComponentWorker.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

// Defined here so that hosts and plug-ins share one type identity for principals
// and view controllers.
AUAudioUnitFactory::~AUAudioUnitFactory() = default;
AUViewControllerBase::~AUViewControllerBase() = default;

std::shared_ptr<AUViewControllerBase> AUAudioUnitFactory::viewController() { return nullptr; }

void AUAudioUnit::instantiateWithComponentDescription(const AudioComponentDescription& description,
                                                      AudioComponentInstantiationOptions options,
                                                      AUAudioUnitInstantiationCompletion completion) {
    runOnComponentWorker([description, options, completion = std::move(completion)] {
        NSError error;
        std::shared_ptr<AUAudioUnit> unit;
        // A unit's constructor may throw; nothing on this thread could catch it, so it
        // completes the request as an error instead: a lack of memory or of another
        // resource (a thread that would not start) as a POSIX error, anything else as
        // a component that could not be made, with the exception's text.
        try {
            unit = AudioComponentRegistry::shared().instantiateFirstMatch(description, options, &error);
        } catch (const std::bad_alloc&) {
            error = NSError{NSPOSIXErrorDomain, ENOMEM, "out of memory"};
        } catch (const std::system_error& failure) {
            const auto& category = failure.code().category();
            if (category == std::generic_category() || category == std::system_category())
                error = NSError{NSPOSIXErrorDomain, failure.code().value(), failure.what()};
            else
                error = NSError{NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponent, failure.what()};
        } catch (const std::exception& failure) {
            error = NSError{NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponent, failure.what()};
        } catch (...) {
            error = NSError{NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponent, "an exception of unknown type"};
        }
        if (!completion) return;
        if (unit)
            completion(std::move(unit), nullptr);
        else
            completion(nullptr, &error);
    });
}

void AUAudioUnit::setPrincipal(std::shared_ptr<AUAudioUnitFactory> principal) {
    std::lock_guard lock(mutex_);
    principal_ = std::move(principal);
}

namespace {
// Why no view came, as said during the view request that runs on this thread.
thread_local std::string viewControllerFailureLine;
} // namespace

void reportViewControllerFailure(const std::string& line) {
    viewControllerFailureLine = line;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void AUAudioUnit::requestViewController(AUViewControllerRequestCompletion completion) {
    requestViewController(AUViewControllerFailureCompletion(
        [completion = std::move(completion)](std::shared_ptr<AUViewControllerBase> view, const std::string&) {
            if (completion) completion(std::move(view));
        }));
}

void AUAudioUnit::requestViewController(AUViewControllerFailureCompletion completion) {
    std::shared_ptr<AUAudioUnitFactory> principal;
    {
        std::lock_guard lock(mutex_);
        principal = principal_;
    }
    runOnComponentWorker([principal = std::move(principal), completion = std::move(completion)]() mutable {
        std::shared_ptr<AUViewControllerBase> view;
        viewControllerFailureLine.clear();
        // Nothing on this thread could catch what the plug-in throws: the host is
        // told there is no view, and why goes to the error stream.
        try {
            if (principal) view = principal->viewController();
        } catch (const std::exception& failure) {
            reportViewControllerFailure(std::string("AUAudioUnit: the view controller could not be made: ") + failure.what());
        } catch (...) {
            reportViewControllerFailure("AUAudioUnit: the view controller could not be made: an exception of unknown type");
        }
        std::string failure;
        if (!view) failure.swap(viewControllerFailureLine);
        viewControllerFailureLine.clear();
        if (completion) completion(std::move(view), failure);
    });
}
