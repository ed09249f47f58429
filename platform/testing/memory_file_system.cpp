#include "platform_testing/memory_file_system.h"

#include "platform_testing/memory_stream.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace platform_testing {

using platform::DosDate;
using platform::FileId;

class MemoryTree {
public:
  static constexpr int kLinkDepth = 40; // as many links as the host follows in one path

  struct Node : std::enable_shared_from_this<Node> {
    enum class Kind { kFile, kDirectory, kLink };
    Kind kind = Kind::kFile;
    std::string name;
    Node* parent = nullptr; // null for the root and for a file that was deleted
    FileId id;
    std::uint8_t attributes = 0;
    DosDate date;
    std::uint16_t time = 0;
    std::string data;
    std::optional<std::uint64_t> size;
    std::size_t fail_read_after = static_cast<std::size_t>(-1);
    bool readable = true;
    bool locked = false;                         // a file held open for writing
    std::string target;                          // of a link, absolute
    std::vector<std::shared_ptr<Node>> children; // in directory order

    Node* child(std::string_view wanted) const {
      for (const auto& entry : children) {
        if (entry->name == wanted) {
          return entry.get();
        }
      }
      return nullptr;
    }
  };
  using Kind = Node::Kind;

  MemoryTree() : root(make_node(Kind::kDirectory, "", nullptr)), current(root) {}

  std::shared_ptr<Node> root;
  std::shared_ptr<Node> current; // null when it cannot be read
  std::vector<std::string> log;
  std::size_t path_limit = static_cast<std::size_t>(-1);
  std::size_t descriptor_limit = MemoryFileSystem::kUnlimited;
  std::size_t open_count = 0; // descriptors held by open files and directories
  std::size_t output_room = MemoryFileSystem::kUnlimited;
  bool fail_close = false;

  std::shared_ptr<Node> make_node(Kind kind, std::string name, Node* parent) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->name = std::move(name);
    node->parent = parent;
    node->id = FileId{1, next_inode_++};
    return node;
  }

  // What `path` names, looked up the way the host does: from the root or the
  // current directory, "." and ".." followed (".." by the directory's real
  // parent), links followed on the way and at the end when `follow_last` or
  // a trailing "/" says so. Null where the host would fail.
  Node* find(std::string_view path, bool follow_last, int links_left = kLinkDepth) const {
    if (path.empty() || path.size() > path_limit) {
      return nullptr;
    }
    Node* node = path.front() == '/' ? root.get() : current.get();
    std::size_t at = 0;
    while (node != nullptr && at < path.size()) {
      std::size_t end = std::min(path.find('/', at), path.size());
      std::string_view part = path.substr(at, end - at);
      at = end + 1;
      if (part.empty()) {
        continue;
      }
      if (node->kind != Kind::kDirectory) {
        return nullptr;
      }
      if (part == ".") {
        continue;
      }
      if (part == "..") {
        node = node->parent != nullptr ? node->parent : node;
        continue;
      }
      Node* next = node->child(part);
      bool last = at >= path.size() || path.find_first_not_of('/', at) == std::string_view::npos;
      if (next != nullptr && next->kind == Kind::kLink && (!last || follow_last || path.back() == '/')) {
        next = links_left == 0 ? nullptr : find(next->target, true, links_left - 1);
      }
      node = next;
    }
    if (node != nullptr && path.back() == '/' && node->kind != Kind::kDirectory) {
      return nullptr;
    }
    return node;
  }

  Node* find_directory(std::string_view path) const {
    Node* node = find(path, true);
    return node != nullptr && node->kind == Kind::kDirectory ? node : nullptr;
  }

  static std::string absolute_path(const Node& directory) {
    if (directory.parent == nullptr) {
      return "/";
    }
    std::string above = absolute_path(*directory.parent);
    return (above == "/" ? above : above + "/") + directory.name;
  }

  // The absolute form as the host reads it back, which it cannot for a form
  // longer than its paths, however short the path that led there.
  std::optional<std::string> read_back(const Node& directory) const {
    std::string path = absolute_path(directory);
    return path.size() > path_limit ? std::nullopt : std::optional<std::string>(std::move(path));
  }

  bool exhausted() const { return open_count >= descriptor_limit; }

  // The directory an entry added at the absolute `path` goes into, made on
  // the way where missing, and the entry's name.
  std::pair<Node*, std::string> place(const std::string& path) {
    if (path.empty() || path.front() != '/') {
      throw std::invalid_argument("an absolute path is needed: " + path);
    }
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < path.size();) {
      std::size_t end = std::min(path.find('/', at), path.size());
      if (end > at) {
        parts.push_back(path.substr(at, end - at));
      }
      at = end + 1;
    }
    if (parts.empty()) {
      throw std::invalid_argument("the root is there from the start");
    }
    Node* directory = root.get();
    for (const std::string& part : parts) {
      if (part == "." || part == "..") {
        throw std::invalid_argument("a path to add names each directory: " + path);
      }
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      Node* next = directory->child(parts[i]);
      if (next == nullptr) {
        directory->children.push_back(make_node(Kind::kDirectory, parts[i], directory));
        next = directory->children.back().get();
      } else if (next->kind != Kind::kDirectory) {
        throw std::invalid_argument("not a directory on the way: " + path);
      }
      directory = next;
    }
    return {directory, parts.back()};
  }

  // What a search shows of `node`: a link as what it leads to.
  const Node* shown(const Node& node) const {
    if (node.kind != Kind::kLink) {
      return &node;
    }
    return find(node.target, true);
  }

  std::uint8_t attributes_of(const Node& node) const {
    if (node.kind == Kind::kDirectory) {
      return static_cast<std::uint8_t>(node.attributes | platform::kAttrDirectory);
    }
    if (node.kind == Kind::kFile) {
      return node.attributes;
    }
    const Node* target = shown(node);
    if (target == nullptr) {
      return platform::kAttrSystem; // leads nowhere
    }
    return target->kind == Kind::kDirectory ? platform::kAttrDirectory | platform::kAttrSystem : 0;
  }

private:
  std::uint64_t next_inode_ = 1;
};

namespace {

using Node = MemoryTree::Node;
using Kind = MemoryTree::Kind;

class MemoryInput final : public platform::InputFile {
public:
  MemoryInput(std::shared_ptr<MemoryTree> tree, const Node& file)
      : tree_(std::move(tree)), source_(file.data, 4096, file.fail_read_after), date_(file.date), id_(file.id) {
    ++tree_->open_count;
  }
  ~MemoryInput() override { --tree_->open_count; }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t size) override { return source_.read(buffer, size); }
  DosDate date() const override { return date_; }
  FileId id() const override { return id_; }

private:
  std::shared_ptr<MemoryTree> tree_;
  MemorySource source_;
  DosDate date_;
  FileId id_;
};

// Holds its file's lock and a descriptor until it is closed or destroyed.
class MemoryOutput final : public platform::OutputFile {
public:
  MemoryOutput(std::shared_ptr<MemoryTree> tree, std::shared_ptr<Node> file, std::string path)
      : tree_(std::move(tree)), file_(std::move(file)), path_(std::move(path)) {
    ++tree_->open_count;
    file_->locked = true;
  }
  ~MemoryOutput() override { release(); }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  bool write(const char* data, std::size_t size) override {
    tree_->log.push_back("write " + path_);
    if (closed_) {
      return false;
    }
    if (size > tree_->output_room) {
      tree_->output_room = 0; // a full disk stays full
      return false;
    }
    if (tree_->output_room != MemoryFileSystem::kUnlimited) {
      tree_->output_room -= size;
    }
    file_->data.append(data, size);
    return true;
  }
  bool close() override {
    if (closed_) {
      return true;
    }
    release();
    tree_->log.push_back("close " + path_);
    return !tree_->fail_close;
  }
  FileId id() const override { return file_->id; }

private:
  void release() {
    if (!closed_) {
      closed_ = true;
      file_->locked = false;
      --tree_->open_count;
    }
  }

  std::shared_ptr<MemoryTree> tree_;
  std::shared_ptr<Node> file_; // kept even when deleted, as an open file is
  std::string path_;
  bool closed_ = false;
};

// Holds a descriptor while it is open.
class MemoryDirectory final : public platform::Directory {
public:
  MemoryDirectory(std::shared_ptr<MemoryTree> tree, std::shared_ptr<Node> directory)
      : tree_(std::move(tree)), directory_(std::move(directory)) {
    ++tree_->open_count;
  }
  ~MemoryDirectory() override { --tree_->open_count; }
  MemoryDirectory(const MemoryDirectory&) = delete;
  MemoryDirectory& operator=(const MemoryDirectory&) = delete;

  void rewind() override { position_ = 0; }

  platform::SearchStep next(std::uint8_t mask, platform::EntryDetail detail, platform::FindEntry& entry) override {
    while (position_ < directory_->children.size()) {
      const Node& node = *directory_->children[position_++];
      std::uint8_t attributes = tree_->attributes_of(node);
      if (!platform::attributes_match(attributes, mask)) {
        continue;
      }
      entry.name = node.name;
      entry.attributes = attributes;
      // The host fills the details only where a caller asks for them.
      const Node* details = tree_->shown(node);
      if (details == nullptr || detail == platform::EntryDetail::kNameAndAttributes ||
          (attributes & platform::kAttrDirectory) != 0) {
        entry.size = 0;
        entry.date = DosDate{};
        entry.time = 0;
        entry.id = FileId{};
      } else {
        entry.size = details->size.value_or(details->data.size());
        entry.date = details->date;
        entry.time = details->time;
        entry.id = details->id;
      }
      return platform::SearchStep::kFound;
    }
    return platform::SearchStep::kEnd;
  }

  platform::DirectoryOpening open_subdirectory(const std::string& name) override {
    tree_->log.push_back("open_subdirectory " + name);
    // The host takes a descriptor before it looks at the name.
    if (tree_->exhausted()) {
      return {nullptr, platform::OpenFailure::kExhausted};
    }
    Node* child = directory_->child(name);
    if (child == nullptr || child->kind != Kind::kDirectory || !child->readable) {
      return {nullptr, platform::OpenFailure::kUnavailable};
    }
    return {std::make_unique<MemoryDirectory>(tree_, child->shared_from_this()), platform::OpenFailure::kNone};
  }

private:
  std::shared_ptr<MemoryTree> tree_;
  std::shared_ptr<Node> directory_;
  std::size_t position_ = 0;
};

} // namespace

MemoryFileSystem::MemoryFileSystem() : tree_(std::make_shared<MemoryTree>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

FileId MemoryFileSystem::add_file(const std::string& path, FileInfo info) {
  if ((info.attributes & platform::kAttrDirectory) != 0) {
    throw std::invalid_argument("a file with the directory bit: " + path);
  }
  auto [directory, name] = tree_->place(path);
  Node* file = directory->child(name);
  if (file == nullptr) {
    directory->children.push_back(tree_->make_node(Kind::kFile, name, directory));
    file = directory->children.back().get();
  } else if (file->kind != Kind::kFile) {
    throw std::invalid_argument("not a file: " + path);
  }
  file->data = std::move(info.data);
  file->date = info.date;
  file->time = info.time;
  file->size = info.size;
  file->attributes = info.attributes;
  file->fail_read_after = info.fail_read_after;
  return file->id;
}

void MemoryFileSystem::add_directory(const std::string& path, DirectoryInfo info) {
  auto [parent, name] = tree_->place(path);
  Node* directory = parent->child(name);
  if (directory == nullptr) {
    parent->children.push_back(tree_->make_node(Kind::kDirectory, name, parent));
    directory = parent->children.back().get();
  } else if (directory->kind != Kind::kDirectory) {
    throw std::invalid_argument("not a directory: " + path);
  }
  directory->attributes = static_cast<std::uint8_t>(info.attributes & ~platform::kAttrDirectory);
  directory->readable = info.readable;
  directory->date = info.date;
}

void MemoryFileSystem::add_link(const std::string& path, const std::string& target) {
  if (target.empty() || target.front() != '/') {
    throw std::invalid_argument("a link leads to an absolute path: " + target);
  }
  auto [directory, name] = tree_->place(path);
  if (directory->child(name) != nullptr) {
    throw std::invalid_argument("already there: " + path);
  }
  directory->children.push_back(tree_->make_node(Kind::kLink, name, directory));
  directory->children.back()->target = target;
}

void MemoryFileSystem::set_current_directory(const std::optional<std::string>& path) {
  if (!path) {
    tree_->current = nullptr;
    return;
  }
  Node* directory = tree_->find_directory(*path);
  if (directory == nullptr) {
    throw std::invalid_argument("no directory to make current: " + *path);
  }
  tree_->current = directory->shared_from_this();
}

void MemoryFileSystem::set_path_limit(std::size_t limit) { tree_->path_limit = limit; }
void MemoryFileSystem::limit_descriptors(std::size_t count) { tree_->descriptor_limit = count; }
void MemoryFileSystem::limit_output(std::size_t bytes) { tree_->output_room = bytes; }
void MemoryFileSystem::fail_close() { tree_->fail_close = true; }

void MemoryFileSystem::set_standard_output_file(std::optional<platform::FileId> id) { standard_output_ = id; }

std::optional<platform::FileId> MemoryFileSystem::standard_output_file() { return standard_output_; }

std::optional<std::string> MemoryFileSystem::contents(const std::string& path) const {
  const Node* file = tree_->find(path, true);
  if (file == nullptr || file->kind != Kind::kFile) {
    return std::nullopt;
  }
  return file->data;
}

std::optional<FileId> MemoryFileSystem::id_of(const std::string& path) const {
  const Node* node = tree_->find(path, true);
  return node == nullptr ? std::nullopt : std::optional<FileId>(node->id);
}

std::size_t MemoryFileSystem::open_descriptors() const { return tree_->open_count; }

const std::vector<std::string>& MemoryFileSystem::call_log() const { return tree_->log; }
void MemoryFileSystem::note(std::string event) { tree_->log.push_back(std::move(event)); }

std::unique_ptr<platform::InputFile> MemoryFileSystem::open_read(const std::string& path) {
  tree_->log.push_back("open_read " + path);
  const Node* file = tree_->find(path, true);
  if (tree_->exhausted() || file == nullptr || file->kind != Kind::kFile) {
    return nullptr;
  }
  return std::make_unique<MemoryInput>(tree_, *file);
}

// Fails as the host's open, lock and emptying fail: a directory, or a name
// with a "/" after it, as an input/output error (the host's "is a
// directory"); a missing directory or a path too long as unavailable; a file
// that another output holds as in use.
platform::OutputOpening MemoryFileSystem::open_write(const std::string& path) {
  using platform::OpenFailure;
  tree_->log.push_back("open_write " + path);
  if (tree_->exhausted()) {
    return {nullptr, OpenFailure::kExhausted};
  }
  if (path.empty() || path.size() > tree_->path_limit) {
    return {nullptr, OpenFailure::kUnavailable};
  }
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) {
    return {nullptr, OpenFailure::kBroken};
  }
  bool must_be_directory = end + 1 < path.size();
  std::size_t slash = path.rfind('/', end);
  std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(begin, end + 1 - begin);
  Node* directory = tree_->find_directory(slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1));
  if (directory == nullptr) {
    return {nullptr, OpenFailure::kUnavailable};
  }
  Node* file = name == "." || name == ".." ? directory : directory->child(name);
  if (file != nullptr && file->kind == Kind::kLink) {
    file = tree_->find(file->target, true);
    if (file == nullptr) {
      return {nullptr, OpenFailure::kUnavailable};
    }
  }
  if (must_be_directory || (file != nullptr && file->kind == Kind::kDirectory)) {
    return {nullptr, OpenFailure::kBroken};
  }
  if (file == nullptr) {
    directory->children.push_back(tree_->make_node(Kind::kFile, name, directory));
    file = directory->children.back().get();
  } else if (file->locked) {
    return {nullptr, OpenFailure::kInUse}; // left as it is
  }
  // Emptied once it is locked, as the host empties it; the id stays.
  file->data.clear();
  file->size.reset();
  return {std::make_unique<MemoryOutput>(tree_, file->shared_from_this(), path), OpenFailure::kNone};
}

std::optional<std::string> MemoryFileSystem::current_directory() {
  tree_->log.emplace_back("current_directory");
  if (tree_->current == nullptr) {
    return std::nullopt;
  }
  return tree_->read_back(*tree_->current);
}

platform::DirectoryResolution MemoryFileSystem::resolve_directory(const std::string& path) {
  using platform::OpenFailure;
  tree_->log.push_back("resolve_directory " + path);
  if (tree_->exhausted()) {
    return {std::nullopt, OpenFailure::kExhausted};
  }
  const Node* directory = tree_->find_directory(path);
  std::optional<std::string> resolved = directory == nullptr ? std::nullopt : tree_->read_back(*directory);
  return {resolved, resolved ? OpenFailure::kNone : OpenFailure::kUnavailable};
}

// The path leads, links followed, to the file `id`; the entry it names, the
// file or a link to it, goes.
bool MemoryFileSystem::delete_file(const std::string& path, const FileId& id) {
  tree_->log.push_back("delete_file " + path);
  const Node* file = tree_->find(path, true);
  Node* named = tree_->find(path, false);
  if (file == nullptr || file->kind != Kind::kFile || !(file->id == id) || named == nullptr ||
      named->parent == nullptr) {
    return false;
  }
  auto& siblings = named->parent->children;
  auto place =
      std::find_if(siblings.begin(), siblings.end(), [named](const auto& entry) { return entry.get() == named; });
  named->parent = nullptr;
  siblings.erase(place);
  return true;
}

platform::DirectoryOpening MemoryFileSystem::open_directory(const std::string& path) {
  using platform::OpenFailure;
  tree_->log.push_back("open_directory " + path);
  if (tree_->exhausted()) {
    return {nullptr, OpenFailure::kExhausted};
  }
  Node* directory = tree_->find_directory(path);
  if (directory == nullptr || !directory->readable) {
    return {nullptr, OpenFailure::kUnavailable};
  }
  return {std::make_unique<MemoryDirectory>(tree_, directory->shared_from_this()), OpenFailure::kNone};
}

std::size_t MemoryFileSystem::path_limit() const { return tree_->path_limit; }

} // namespace platform_testing
