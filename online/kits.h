// Kits on the online screens' figures: kit `index` of the red or the blue set on the figure's
// "Base_mesh" (an index out of range wears kit 0).
#pragma once

namespace bp {
class Customization;
class Object;
namespace online {
void dressKit(Customization* c, Object* figure, bool red, int index);
}
}  // namespace bp
