/*
 * Builds GL programs from source and numbers shader property names in one table for the whole
 * process. Compile takes both stages through CompileStage, links them and lists the uniforms that
 * take global floats; a failed step deletes what was made and fills error. A Shader owns its
 * program and can only be moved, which leaves 0 in the source. Use and Location need the GL
 * context, while the property table sits behind a mutex and touches no GL.
 */
#include "engine/render/device/Shader.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <mutex>

namespace sk {

namespace {

// The two containers are inverses: the id stored for a name is its index in Names. Entries are not
// removed, so an id stays valid. Lock guards both.
struct PropertyTable {
  std::mutex Lock;
  std::unordered_map<std::string, int> Ids;
  std::vector<std::string> Names;
};

PropertyTable& Properties() {
  // Built on first use, so static initialisers in other files can ask for ids whatever order they
  // run in.
  static PropertyTable table;
  return table;
}

std::string StageLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL's length includes the closing null. At least one byte is kept for an empty log, and the
  // trailing nulls and newlines are stripped below.
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, text.data());
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
  return text;
}

// Returns 0 on failure, a value GL does not use for a real shader, so callers test for it.
GLuint CompileStage(GLenum stage, const std::string& source, const std::string& name, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The log has to be read before the shader is deleted.
    error = fmt::format("shader '{0}': the {1} stage does not compile: {2}", name,
                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", StageLog(shader));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
  PropertyTable& table = Properties();
  std::lock_guard lock(table.Lock);
  std::string key(name);
  auto found = table.Ids.find(key);
  if (found != table.Ids.end()) return found->second;
  // The next free index: the first name gets 0, the second 1.
  int id = static_cast<int>(table.Names.size());
  table.Ids.emplace(key, id);
  table.Names.push_back(std::move(key));
  return id;
}

std::string Shader::PropertyName(int id) {
  PropertyTable& table = Properties();
  std::lock_guard lock(table.Lock);
  // Returned as a copy made under the lock, because a later push_back may move the stored strings.
  // An unknown id gives an empty string.
  return id >= 0 && static_cast<size_t>(id) < table.Names.size() ? table.Names[static_cast<size_t>(id)] : "";
}

int Shader::ColorId() {
  // The static keeps the id after the first call, which saves the lock and the lookup; the three
  // below do the same.
  static const int id = PropertyToID("_Color");
  return id;
}
int Shader::EmissionColorId() {
  static const int id = PropertyToID("_EmissionColor");
  return id;
}
int Shader::MetallicId() {
  static const int id = PropertyToID("_Metallic");
  return id;
}
int Shader::RoughnessId() {
  static const int id = PropertyToID("_Roughness");
  return id;
}

std::optional<Shader> Shader::Compile(const std::string& name, const std::string& vertexSource,
                                      const std::string& fragmentSource, std::string& error) {
  GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vertex) return std::nullopt;
  GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fragment) {
    // The vertex stage did compile, so it has to be released here.
    glDeleteShader(vertex);
    return std::nullopt;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Vertex attributes at fixed slots, so one vertex layout serves every program.
  glBindAttribLocation(program, 0, "aPosition");
  glBindAttribLocation(program, 1, "aNormal");
  glBindAttribLocation(program, 2, "aUv");
  glBindAttribLocation(program, 3, "aColor");
  // Attribute slots take effect only at linking, so they are bound before this call.
  glLinkProgram(program);
  // Attached shaders are only marked for deletion and go when the program does, so this is right
  // whether or not the link succeeded.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    error = fmt::format("shader '{0}' does not link: {1}", name, log);
    glDeleteProgram(program);
    return std::nullopt;
  }

  Shader shader;
  shader.name_ = name;
  // From here the Shader owns the program and its destructor deletes it.
  shader.program_ = program;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char buffer[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(buffer), &length, &size, &type, buffer);
    std::string uniform(buffer, static_cast<size_t>(length));
    // A size of 1 leaves out arrays. The locations are fetched once here, as they do not change
    // until a relink.
    if (type == GL_FLOAT && size == 1 && !uniform.empty() && uniform[0] == '_')
      shader.globalFloats_.emplace_back(uniform, glGetUniformLocation(program, uniform.c_str()));
  }
  return shader;
}

Shader::Shader(Shader&& other) noexcept
    : name_(std::move(other.name_)),
      program_(other.program_),
      locations_(std::move(other.locations_)),
      globalFloats_(std::move(other.globalFloats_)) {
  // Without this the source's destructor would delete the program now held here.
  other.program_ = 0;
}

Shader& Shader::operator=(Shader&& other) noexcept {
  // Moving onto itself would otherwise delete the program and then keep its dead name.
  if (this != &other) {
    if (program_) glDeleteProgram(program_);
    name_ = std::move(other.name_);
    program_ = other.program_;
    locations_ = std::move(other.locations_);
    globalFloats_ = std::move(other.globalFloats_);
    other.program_ = 0;
  }
  return *this;
}

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

void Shader::Use() const { glUseProgram(program_); }

int Shader::Location(const std::string& uniform) const {
  auto found = locations_.find(uniform);
  if (found != locations_.end()) return found->second;
  int location = glGetUniformLocation(program_, uniform.c_str());
  // A result of -1 is cached too, so a missing uniform asks the driver only once. This writes to
  // the cache from a const method without a lock.
  locations_.emplace(uniform, location);
  return location;
}

}  // namespace sk
