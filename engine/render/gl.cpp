/*
 * Builds shader programs from source text: compile() makes each stage and program() links the
 * pair. A failure in either step logs the driver's message under the given name, deletes what was
 * made and gives 0.
 */
#include "engine/render/gl.h"

#include "engine/log/log.h"

#include <vector>

namespace bp::gl {

namespace {
GLuint compile(const char* name, GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The extra byte keeps the buffer non-empty and zero-terminated even when the driver
        // reports a length of 0.
        std::vector<char> msg(size_t(len) + 1);
        glGetShaderInfoLog(s, len, nullptr, msg.data());
        log::line(std::string("shader ") + name + " does not compile: " + msg.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint program(const char* name, const char* vs, const char* fs) {
    // Both stages compile before either is checked, so one run logs the errors of both.
    GLuint v = compile(name, GL_VERTEX_SHADER, vs), f = compile(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only flagged here; GL frees it along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> msg(size_t(len) + 1);
        glGetProgramInfoLog(p, len, nullptr, msg.data());
        log::line(std::string("shader ") + name + " does not link: " + msg.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint uniform(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

}  // namespace bp::gl
