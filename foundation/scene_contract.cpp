#include "foundation/scene_contract.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace bp {

namespace {
// Every object by name and every tag, active or not, gathered in one walk of the scene: the
// contract asks about hundreds of names, and a walk per name was most of a headless match's start.
struct SceneIndex {
    std::unordered_multimap<std::string_view, Object*> byName;
    std::unordered_set<std::string_view> tags;
    explicit SceneIndex(const Scene& s) {
        s.forEach([&](Object& o) {
            byName.emplace(o.name(), &o);
            tags.insert(o.tag());
        }, false);
    }
    // Every object of that name: a child or component may be on any of them.
    std::vector<Object*> allNamed(const std::string& name) const {
        std::vector<Object*> out;
        auto [from, to] = byName.equal_range(name);
        for (auto it = from; it != to; ++it) out.push_back(it->second);
        return out;
    }
};
}  // namespace

std::vector<std::string> checkContract(const Scene& scene, const std::vector<ContractItem>& items) {
    std::vector<std::string> missing;
    const SceneIndex index(scene);
    for (const auto& it : items) {
        switch (it.kind) {
            case ContractItem::Kind::Name:
                if (!scene.findAny(it.name)) missing.push_back("missing object \"" + it.name + "\"");
                break;
            case ContractItem::Kind::Tag:
                if (!index.tags.contains(it.name)) missing.push_back("missing tag \"" + it.name + "\"");
                break;
            case ContractItem::Kind::Child: {
                auto parents = index.allNamed(it.under);
                bool ok = false;
                for (auto* p : parents) ok = ok || p->findChild(it.name);
                if (parents.empty()) missing.push_back("missing object \"" + it.under + "\"");
                else if (!ok) missing.push_back("missing child \"" + it.name + "\" under \"" + it.under + "\"");
                break;
            }
            case ContractItem::Kind::Component: {
                auto objs = index.allNamed(it.under);
                bool ok = false;
                for (auto* o : objs) ok = ok || it.has(*o);
                if (objs.empty()) missing.push_back("missing object \"" + it.under + "\"");
                else if (!ok) missing.push_back("missing component " + it.componentName + " on \"" + it.under + "\"");
                break;
            }
        }
    }
    return missing;
}

}  // namespace bp
