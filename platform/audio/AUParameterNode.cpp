/*
 * Implements the upward lookup of implementor callbacks and the observers registered with tokens.
 * Each callback is held as a shared_ptr to const and replaced under the node's mutex. A caller
 * copies the pointer under the lock and calls it after the lock is released, so a concurrent
 * replacement cannot destroy a callback that is running. Notifications travel from the changed
 * node up to the root, and each level calls its own observers.
 */
#include "platform/audio/AUParameterNode.h"

#include "platform/audio/AUParameterGroup.h"

namespace {
// One counter shared by every node. It starts at 1 so that 0 keeps meaning "no observer", and
// fetch_add keeps tokens distinct across threads.
std::atomic<AUParameterObserverToken> nextToken{1};
}

std::string AUParameterNode::keyPath() const {
    std::string path = identifier_;
    // Prepends each ancestor except the root, because the loop stops where group->parent() is
    // null. A parameter "gain" in group "amp" under the tree gives "amp.gain".
    for (auto group = parent(); group && group->parent(); group = group->parent())
        path = group->identifier() + "." + path; // the tree itself names no level
    return path;
}

void AUParameterNode::setImplementorValueObserver(AUImplementorValueObserver observer) {
    // An empty function becomes a null pointer. That clears this node's own callback, so lookups
    // fall back to the ancestors.
    auto p = observer ? std::make_shared<const AUImplementorValueObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(mutex_);
    valueObserver_ = std::move(p);
}

void AUParameterNode::setImplementorValueProvider(AUImplementorValueProvider provider) {
    auto p = provider ? std::make_shared<const AUImplementorValueProvider>(std::move(provider)) : nullptr;
    std::lock_guard lock(mutex_);
    valueProvider_ = std::move(p);
}

void AUParameterNode::setImplementorStringFromValueCallback(AUImplementorStringFromValueCallback callback) {
    auto p = callback ? std::make_shared<const AUImplementorStringFromValueCallback>(std::move(callback)) : nullptr;
    std::lock_guard lock(mutex_);
    stringFromValue_ = std::move(p);
}

AUParameterObserverToken AUParameterNode::tokenByAddingParameterObserver(AUParameterObserver observer) {
    AUParameterObserverToken token = nextToken.fetch_add(1);
    auto p = std::make_shared<const AUParameterObserver>(std::move(observer));
    std::lock_guard lock(mutex_);
    observers_.emplace_back(token, std::move(p));
    return token;
}

void AUParameterNode::removeParameterObserverWithToken(AUParameterObserverToken token) {
    std::lock_guard lock(mutex_);
    // A token that is not registered erases nothing.
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

template <class T>
std::shared_ptr<const T> AUParameterNode::findUpwards(std::shared_ptr<const T> AUParameterNode::*member) const {
    {
        std::lock_guard lock(mutex_);
        // The lock covers only this node's member and is released before the parent is asked, so
        // two node locks are never held at once.
        if (this->*member) return this->*member;
    }
    auto group = parent();
    return group ? group->findUpwards(member) : nullptr;
}

std::shared_ptr<const AUImplementorValueObserver> AUParameterNode::findValueObserver() const {
    return findUpwards(&AUParameterNode::valueObserver_);
}

std::shared_ptr<const AUImplementorValueProvider> AUParameterNode::findValueProvider() const {
    return findUpwards(&AUParameterNode::valueProvider_);
}

std::shared_ptr<const AUImplementorStringFromValueCallback> AUParameterNode::findStringFromValueCallback() const {
    return findUpwards(&AUParameterNode::stringFromValue_);
}

void AUParameterNode::notifyObservers(AUParameterAddress address, AUValue value,
                                      AUParameterObserverToken originator) const {
    std::vector<std::shared_ptr<const AUParameterObserver>> targets;
    {
        std::lock_guard lock(mutex_);
        // Observers are copied out under the lock and called after it is released. An observer may
        // therefore add or remove observers on this node without blocking on its mutex.
        for (const auto& [token, observer] : observers_)
            if (token != originator) targets.push_back(observer);
    }
    for (const auto& observer : targets) (*observer)(address, value);
    // The same address and originator are passed upward, so an ancestor's observers hear changes
    // to any descendant, and the originator is skipped at every level.
    if (auto group = parent()) group->notifyObservers(address, value, originator);
}
