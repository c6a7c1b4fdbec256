#include "foundation/scene_contract.h"

namespace bp {

namespace {
bool anyTagged(const Scene& s, const std::string& tag) {
    bool found = false;
    s.forEach([&](Object& o) { found = found || o.tag() == tag; }, false);
    return found;
}

// Every object of that name, active or not: a child or component may be on any of them.
std::vector<Object*> allNamed(const Scene& s, const std::string& name) {
    std::vector<Object*> out;
    s.forEach([&](Object& o) {
        if (o.name() == name) out.push_back(&o);
    }, false);
    return out;
}
}  // namespace

std::vector<std::string> checkContract(const Scene& scene, const std::vector<ContractItem>& items) {
    std::vector<std::string> missing;
    for (const auto& it : items) {
        switch (it.kind) {
            case ContractItem::Kind::Name:
                if (!scene.findAny(it.name)) missing.push_back("missing object \"" + it.name + "\"");
                break;
            case ContractItem::Kind::Tag:
                if (!anyTagged(scene, it.name)) missing.push_back("missing tag \"" + it.name + "\"");
                break;
            case ContractItem::Kind::Child: {
                auto parents = allNamed(scene, it.under);
                bool ok = false;
                for (auto* p : parents) ok = ok || p->findChild(it.name);
                if (parents.empty()) missing.push_back("missing object \"" + it.under + "\"");
                else if (!ok) missing.push_back("missing child \"" + it.name + "\" under \"" + it.under + "\"");
                break;
            }
            case ContractItem::Kind::Component: {
                auto objs = allNamed(scene, it.under);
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
