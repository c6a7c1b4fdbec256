// The contract between the game's look-ups and the scene author: every object name, tag, child
// and component the game expects. Checked when a scene loads and in the tests; each missing
// piece is reported by its exact name.
#pragma once
#include "engine/core/scene.h"

#include <functional>
#include <string>
#include <vector>

namespace bp {

struct ContractItem {
    enum class Kind { Name, Tag, Child, Component } kind;
    std::string name;       // object name, tag, or child name/path
    std::string under;      // Child and Component: the object (by name) it must be on or under
    std::string componentName;  // Component: the class name, for the report
    std::function<bool(const Object&)> has;  // Component: whether the object carries it

    static ContractItem object(std::string n) { return {Kind::Name, std::move(n), {}, {}, {}}; }
    static ContractItem tag(std::string t) { return {Kind::Tag, std::move(t), {}, {}, {}}; }
    static ContractItem child(std::string parent, std::string path) {
        return {Kind::Child, std::move(path), std::move(parent), {}, {}};
    }
    template <class T>
    static ContractItem component(std::string on, std::string className) {
        return {Kind::Component, {}, std::move(on), std::move(className),
                [](const Object& o) { return o.get<T>() != nullptr; }};
    }
};

// Objects are looked for whether active or not: at load many panels are still hidden.
// Returns one line per missing piece, e.g. "missing object \"MainObj\"".
std::vector<std::string> checkContract(const Scene& scene, const std::vector<ContractItem>& items);

}  // namespace bp
