/*
 * Declares an abstract callback interface that a file manager consults around removing, copying,
 * linking and moving items. Each operation has four pure virtual predicates: a URL form and a
 * path-text form of the "should" query, and a URL form and a path-text form of the "proceed after
 * error" query. A concrete delegate must override all sixteen before it can be instantiated. The
 * interface holds no state, and nothing here fixes the order of the calls.
 */
#pragma once
// The questions a file manager asks before and after removing, copying, linking
// or moving an item, for locations given as URL or as path text.

#include "platform/foundation/URL.h"

#include <string>
#include <system_error>

using foundation::URL;

class FileManagerDelegate {
public:
    // The virtual defaulted destructor lets an implementation be destroyed through a
    // FileManagerDelegate pointer and still run its own destructor.
    virtual ~FileManagerDelegate() = default;

    virtual bool shouldRemoveItemAt(const URL& url) = 0;
    virtual bool shouldRemoveItemAtPath(const std::string& path) = 0;
    // Each error query receives the failure as a std::error_code, together with the same locations
    // its matching "should" query takes.
    virtual bool shouldProceedAfterErrorRemovingItemAt(const std::error_code& error, const URL& url) = 0;
    virtual bool shouldProceedAfterErrorRemovingItemAtPath(const std::error_code& error, const std::string& path) = 0;
    virtual bool shouldCopyItemAt(const URL& src, const URL& dst) = 0;
    virtual bool shouldCopyItemAtPath(const std::string& src, const std::string& dst) = 0;
    virtual bool shouldProceedAfterErrorCopyingItemAt(const std::error_code& error, const URL& src, const URL& dst) = 0;
    virtual bool shouldProceedAfterErrorCopyingItemAtPath(const std::error_code& error, const std::string& src,
                                                          const std::string& dst) = 0;
    virtual bool shouldLinkItemAt(const URL& src, const URL& dst) = 0;
    virtual bool shouldLinkItemAtPath(const std::string& src, const std::string& dst) = 0;
    virtual bool shouldProceedAfterErrorLinkingItemAt(const std::error_code& error, const URL& src, const URL& dst) = 0;
    virtual bool shouldProceedAfterErrorLinkingItemAtPath(const std::error_code& error, const std::string& src,
                                                          const std::string& dst) = 0;
    virtual bool shouldMoveItemAt(const URL& src, const URL& dst) = 0;
    virtual bool shouldMoveItemAtPath(const std::string& src, const std::string& dst) = 0;
    virtual bool shouldProceedAfterErrorMovingItemAt(const std::error_code& error, const URL& src, const URL& dst) = 0;
    virtual bool shouldProceedAfterErrorMovingItemAtPath(const std::error_code& error, const std::string& src,
                                                         const std::string& dst) = 0;
};
