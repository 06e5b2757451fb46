#pragma once
// A node of a parameter tree: a parameter or a group. Nodes carry the
// implementor callbacks (a node without its own uses its nearest ancestor's, so
// callbacks installed on the tree serve every parameter) and the observers that
// clients register with tokens.

#include "platform/audio/RenderTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AUParameter;
class AUParameterGroup;

using AUParameterObserverToken = std::uint64_t; // 0 names no observer
using AUParameterObserver = std::function<void(AUParameterAddress address, AUValue value)>;
using AUImplementorValueObserver = std::function<void(AUParameter* param, AUValue value)>;
using AUImplementorValueProvider = std::function<AUValue(AUParameter* param)>;
// The value is absent when the parameter's current value is meant.
using AUImplementorStringFromValueCallback =
    std::function<std::string(AUParameter* param, const AUValue* value)>;

class AUParameterNode : public std::enable_shared_from_this<AUParameterNode> {
public:
    virtual ~AUParameterNode() = default;
    AUParameterNode(const AUParameterNode&) = delete;
    AUParameterNode& operator=(const AUParameterNode&) = delete;

    const std::string& identifier() const { return identifier_; }
    const std::string& displayName() const { return displayName_; }
    // The identifiers from the tree's first level down to this node, joined by ".".
    std::string keyPath() const;
    std::shared_ptr<AUParameterGroup> parent() const { return parent_.lock(); }

    void setImplementorValueObserver(AUImplementorValueObserver observer);
    void setImplementorValueProvider(AUImplementorValueProvider provider);
    void setImplementorStringFromValueCallback(AUImplementorStringFromValueCallback callback);

    // Observers of value changes of this node and everything below it. They run
    // on the thread that sets the value, after the implementor observer.
    AUParameterObserverToken tokenByAddingParameterObserver(AUParameterObserver observer);
    void removeParameterObserverWithToken(AUParameterObserverToken token);

protected:
    AUParameterNode(std::string identifier, std::string displayName)
        : identifier_(std::move(identifier)), displayName_(std::move(displayName)) {}

    // The nearest callback on the way up from this node (null when there is none).
    std::shared_ptr<const AUImplementorValueObserver> findValueObserver() const;
    std::shared_ptr<const AUImplementorValueProvider> findValueProvider() const;
    std::shared_ptr<const AUImplementorStringFromValueCallback> findStringFromValueCallback() const;
    // Tells the observers of this node and of its ancestors, skipping `originator`.
    void notifyObservers(AUParameterAddress address, AUValue value, AUParameterObserverToken originator) const;

private:
    friend class AUParameterGroup;
    void setParent(std::weak_ptr<AUParameterGroup> parent) { parent_ = std::move(parent); }

    template <class T> std::shared_ptr<const T> findUpwards(std::shared_ptr<const T> AUParameterNode::*member) const;

    std::string identifier_;
    std::string displayName_;
    std::weak_ptr<AUParameterGroup> parent_;

    // Values are set from several threads (host, user interface); the callbacks
    // and observers are read under this lock and called without it.
    mutable std::mutex mutex_;
    std::shared_ptr<const AUImplementorValueObserver> valueObserver_;
    std::shared_ptr<const AUImplementorValueProvider> valueProvider_;
    std::shared_ptr<const AUImplementorStringFromValueCallback> stringFromValue_;
    std::vector<std::pair<AUParameterObserverToken, std::shared_ptr<const AUParameterObserver>>> observers_;
};
