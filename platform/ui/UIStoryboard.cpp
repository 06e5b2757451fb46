/*
 * Maps identifiers to controller factories and segue identifiers to destination identifiers.
 * Segues are resolved by name only when instantiated, so the order of registration does not
 * matter.
 */
#include "platform/ui/UIStoryboard.h"

#include "platform/ui/UIViewController.h"

void UIStoryboard::registerViewController(const std::string& identifier, Factory factory) {
    // Registering an identifier again replaces its factory.
    factories_[identifier] = std::move(factory);
}

void UIStoryboard::registerSegue(const std::string& identifier, const std::string& destinationIdentifier) {
    segues_[identifier] = destinationIdentifier;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewController(const std::string& identifier) {
    auto it = factories_.find(identifier);
    if (it == factories_.end() || !it->second) return nullptr;
    std::shared_ptr<UIViewController> controller = it->second();
    // shared_from_this needs the storyboard itself to be held by a shared_ptr.
    if (controller) controller->setStoryboard(shared_from_this());
    return controller;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateSegueDestination(const std::string& segueIdentifier) {
    auto it = segues_.find(segueIdentifier);
    // The destination is made fresh each time through instantiateViewController.
    return it == segues_.end() ? nullptr : instantiateViewController(it->second);
}
