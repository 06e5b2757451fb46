#pragma once
// A program's screens by identifier: a factory per controller and the segues
// between them. Controllers it makes know it, so their segues find their
// destinations. GUI thread.

#include <functional>
#include <map>
#include <memory>
#include <string>

class UIViewController;

class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    using Factory = std::function<std::shared_ptr<UIViewController>()>;

    void registerViewController(const std::string& identifier, Factory factory);
    void registerSegue(const std::string& identifier, const std::string& destinationIdentifier);
    // Null for an unknown identifier.
    std::shared_ptr<UIViewController> instantiateViewController(const std::string& identifier);
    // The destination of a segue, newly made; null for an unknown segue.
    std::shared_ptr<UIViewController> instantiateSegueDestination(const std::string& segueIdentifier);

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::string> segues_;
};
