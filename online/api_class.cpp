#include "online/api_class.h"

namespace bp {

// Built with the online client: watches the connection during an online match.
void ApiClass_::startnetworkControl() {}

}  // namespace bp
