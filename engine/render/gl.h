// OpenGL 3.3 core through libepoxy, and the few helpers every pass shares.
#pragma once
#include <epoxy/gl.h>

#include <string>

namespace bp::gl {

// Compiles and links; logs the driver's message and returns 0 on failure.
GLuint program(const char* name, const char* vertexSource, const char* fragmentSource);
GLint uniform(GLuint program, const char* name);

}  // namespace bp::gl
