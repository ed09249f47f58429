#include "platform_testing/memory_file_system.h"

#include "platform_testing/memory_stream.h"

#include "platform/ascii_case.h"

#include <algorithm>
#include <functional>
#include <map>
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
    std::string name;       // of a root, its drive ("D:"), or empty without drives
    Node* parent = nullptr; // null for a root and for a file that was deleted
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
    std::uint64_t order = 0;                     // its place among its directory's entries, rising
    bool removed = false;                        // taken out of the tree, though still held open
  };
  using Kind = Node::Kind;

  explicit MemoryTree(const platform::PathStyle& path_style)
      : style(path_style), separators(path_style.drives ? "\\/" : "/") {
    // A system with drives starts on C:, as the old one starts from its first hard disk.
    drive = style.drives ? 'C' : 0;
    roots[drive] = make_node(Kind::kDirectory, style.drives ? "C:" : "", nullptr);
  }

  platform::PathStyle style;
  std::string_view separators;
  std::map<char, std::shared_ptr<Node>> roots; // by drive letter; one, under 0, without drives
  char drive = 0;                              // the current drive
  // Each drive's current directory; a drive missing here is at its root, and
  // a null one cannot be read.
  std::map<char, std::shared_ptr<Node>> currents;
  std::vector<std::string> log;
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
    node->order = next_order_++;
    return node;
  }

  bool separates(char c) const { return platform::separates(style, c); }

  // A system with drives keeps names in upper case and finds them whatever
  // the case of the name asked for.
  std::string stored_name(std::string_view name) const {
    std::string stored(name);
    if (style.drives) {
      std::transform(stored.begin(), stored.end(), stored.begin(), platform::to_upper);
    }
    return stored;
  }
  Node* child(const Node& directory, std::string_view wanted) const {
    std::string name = stored_name(wanted);
    for (const auto& entry : directory.children) {
      if ((style.drives ? stored_name(entry->name) : entry->name) == name) {
        return entry.get();
      }
    }
    return nullptr;
  }

  // The drive a path names and the rest of it; the current drive when it names none.
  std::pair<char, std::string_view> drive_of(std::string_view path) const {
    platform::PathSplit split = platform::split_directory(path, style);
    if (split.drive.empty()) {
      return {drive, path};
    }
    return {platform::to_upper(split.drive[0]), path.substr(2)};
  }
  Node* root_of(char letter) const {
    auto found = roots.find(letter);
    return found == roots.end() ? nullptr : found->second.get();
  }
  Node* current_of(char letter) const {
    auto found = currents.find(letter);
    return found == currents.end() ? root_of(letter) : found->second.get();
  }
  static const Node& root_above(const Node& node) {
    const Node* at = &node;
    while (at->parent != nullptr) {
      at = at->parent;
    }
    return *at;
  }
  char drive_letter(const Node& node) const { return style.drives ? root_above(node).name[0] : 0; }

  // What `path` names, looked up the way the host does: from a root or a
  // current directory (the one of the drive the path names, if any), "." and
  // ".." followed (".." by the directory's real parent), links followed on
  // the way and at the end when `follow_last` or a trailing separator says
  // so. Null where the host would fail.
  Node* find(std::string_view path, bool follow_last, int links_left = kLinkDepth) const {
    if (path.empty() || path.size() > style.limits.path) {
      return nullptr;
    }
    auto [letter, rest] = drive_of(path);
    Node* node = !rest.empty() && separates(rest.front()) ? root_of(letter) : current_of(letter);
    std::size_t at = 0;
    while (node != nullptr && at < rest.size()) {
      std::size_t end = std::min(rest.find_first_of(separators, at), rest.size());
      std::string_view part = rest.substr(at, end - at);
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
      Node* next = child(*node, part);
      bool last = at >= rest.size() || rest.find_first_not_of(separators, at) == std::string_view::npos;
      if (next != nullptr && next->kind == Kind::kLink && (!last || follow_last || separates(path.back()))) {
        next = links_left == 0 ? nullptr : find(next->target, true, links_left - 1);
      }
      node = next;
    }
    if (node != nullptr && separates(path.back()) && node->kind != Kind::kDirectory) {
      return nullptr;
    }
    return node;
  }

  Node* find_directory(std::string_view path) const {
    Node* node = find(path, true);
    return node != nullptr && node->kind == Kind::kDirectory ? node : nullptr;
  }

  std::string absolute_path(const Node& directory) const {
    if (directory.parent == nullptr) {
      return directory.name + style.separator;
    }
    std::string above = absolute_path(*directory.parent);
    if (!separates(above.back())) {
      above += style.separator;
    }
    return above + directory.name;
  }

  // The absolute form as the host reads it back, which it cannot for a form
  // longer than `limit`, however short the path that led there.
  std::optional<std::string> read_back(const Node& directory, std::size_t limit) const {
    std::string path = absolute_path(directory);
    return path.size() > limit ? std::nullopt : std::optional<std::string>(std::move(path));
  }

  bool exhausted() const { return open_count >= descriptor_limit; }

  bool is_absolute(std::string_view path) const {
    auto [letter, rest] = drive_of(path);
    return (!style.drives || path.size() != rest.size()) && !rest.empty() && separates(rest.front());
  }

  // The directory an entry added at the absolute `path` goes into, made on
  // the way where missing (with its drive), and the entry's name.
  std::pair<Node*, std::string> place(const std::string& path) {
    if (!is_absolute(path)) {
      throw std::invalid_argument("an absolute path is needed: " + path);
    }
    auto [letter, rest] = drive_of(path);
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < rest.size();) {
      std::size_t end = std::min(rest.find_first_of(separators, at), rest.size());
      if (end > at) {
        parts.push_back(stored_name(rest.substr(at, end - at)));
      }
      at = end + 1;
    }
    if (parts.empty()) {
      throw std::invalid_argument("the root is there from the start");
    }
    for (const std::string& part : parts) {
      if (part == "." || part == "..") {
        throw std::invalid_argument("a path to add names each directory: " + path);
      }
    }
    Node* directory = root_of(letter);
    if (directory == nullptr) {
      std::string name = style.drives ? std::string{letter, ':'} : std::string();
      directory = (roots[letter] = make_node(Kind::kDirectory, name, nullptr)).get();
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      Node* next = child(*directory, parts[i]);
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

  // Moves `node` to the end of `directory`'s entries, as a new entry there.
  void move_to(const std::shared_ptr<Node>& node, Node& directory, std::string name) {
    detach(*node);
    node->name = std::move(name);
    node->parent = &directory;
    node->order = next_order_++;
    directory.children.push_back(node);
  }
  static void detach(Node& node) {
    if (node.parent != nullptr) {
      std::shared_ptr<Node> held = node.shared_from_this(); // its directory may hold the last reference
      auto& siblings = node.parent->children;
      siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                  [&node](const std::shared_ptr<Node>& sibling) { return sibling.get() == &node; }));
      node.parent = nullptr;
    }
  }

  // Changes that tests make to the tree at the moment a directory is opened.
  std::vector<std::pair<std::string, std::function<void()>>> on_open;
  void opened(std::string_view name) {
    for (auto& [wanted, change] : on_open) {
      if (wanted == name && change) {
        std::function<void()> once = std::move(change);
        change = nullptr;
        once();
      }
    }
  }

private:
  std::uint64_t next_inode_ = 1;
  std::uint64_t next_order_ = 1;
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

// Holds its file's lock and a descriptor until it is closed or destroyed; a
// close that fails keeps the lock until it is destroyed, as the host's does.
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
    if (closed_ || discarded_) {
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
    closed_ = true;
    tree_->log.push_back("close " + path_);
    if (tree_->fail_close) {
      return false;
    }
    release();
    return true;
  }
  FileId id() const override { return file_->id; }

  // Emptied; the name goes when it is the file itself, not a link to it. A
  // file closed complete is left alone.
  void discard() noexcept override {
    tree_->log.push_back("discard " + path_);
    if (!holds_lock_ || discarded_) {
      return;
    }
    discarded_ = true;
    file_->data.clear();
    file_->size.reset();
    Node* named = tree_->find(path_, false);
    if (named != file_.get() || named->parent == nullptr) {
      return;
    }
    auto& siblings = named->parent->children;
    auto place =
        std::find_if(siblings.begin(), siblings.end(), [named](const auto& entry) { return entry.get() == named; });
    named->parent = nullptr;
    siblings.erase(place);
  }

private:
  void release() {
    if (holds_lock_) {
      holds_lock_ = false;
      file_->locked = false;
      --tree_->open_count;
    }
  }

  std::shared_ptr<MemoryTree> tree_;
  std::shared_ptr<Node> file_; // kept even when deleted, as an open file is
  std::string path_;
  bool closed_ = false;
  bool holds_lock_ = true;
  bool discarded_ = false;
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

  // A cursor that survives changes: each entry keeps its place, a removed
  // one is not given, an added one comes at the end, as the host's do.
  platform::SearchStep next(std::uint8_t mask, platform::FindEntry& entry) override {
    const auto& children = directory_->children;
    if (directory_->removed) {
      return platform::SearchStep::kEnd;
    }
    auto at =
        std::upper_bound(children.begin(), children.end(), given_,
                         [](std::uint64_t order, const std::shared_ptr<Node>& node) { return order < node->order; });
    for (; at != children.end(); ++at) {
      const Node& node = **at;
      given_ = node.order;
      std::uint8_t attributes = tree_->attributes_of(node);
      // A drive's volume label comes, as on the old system, only to a search
      // that asks for every attribute bit.
      if (!platform::attributes_match(attributes, mask)) {
        passed_over_subdirectory_ = passed_over_subdirectory_ || platform::matches_directory_search(attributes);
        continue;
      }
      if ((attributes & platform::kAttrVolume) != 0 && !platform::gives_details(mask)) {
        continue;
      }
      // A copy of the directory's own, as a host's search keeps: a change
      // made while the name is in use may rename or drop the node.
      given_name_ = node.name;
      entry.name = given_name_;
      entry.attributes = attributes;
      // The host fills a file's details, never a directory's.
      const Node* details = tree_->shown(node);
      if (details == nullptr || (attributes & platform::kAttrDirectory) != 0 || !platform::gives_details(mask)) {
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

  void restart() override {
    given_ = 0;
    passed_over_subdirectory_ = false;
  }
  bool passed_over_subdirectory() const override { return passed_over_subdirectory_; }
  platform::FileId id() const override { return directory_->id; }

  platform::DirectoryOpening open_subdirectory(std::string_view name) override {
    tree_->log.push_back("open_subdirectory " + std::string(name));
    // The host takes a descriptor before it looks at the name.
    if (tree_->exhausted()) {
      return {nullptr, platform::OpenFailure::kExhausted};
    }
    Node* child = tree_->child(*directory_, name);
    if (child == nullptr || child->kind != Kind::kDirectory || !child->readable) {
      return {nullptr, platform::OpenFailure::kUnavailable};
    }
    auto opened = std::make_unique<MemoryDirectory>(tree_, child->shared_from_this());
    tree_->opened(name);
    return {std::move(opened), platform::OpenFailure::kNone};
  }

private:
  std::shared_ptr<MemoryTree> tree_;
  std::shared_ptr<Node> directory_;
  std::uint64_t given_ = 0; // the place of the last entry given
  std::string given_name_;
  bool passed_over_subdirectory_ = false;
};

} // namespace

MemoryFileSystem::MemoryFileSystem(const platform::PathStyle& style) : tree_(std::make_shared<MemoryTree>(style)) {}
MemoryFileSystem::~MemoryFileSystem() = default;

FileId MemoryFileSystem::add_file(const std::string& path, FileInfo info) {
  if ((info.attributes & platform::kAttrDirectory) != 0) {
    throw std::invalid_argument("a file with the directory bit: " + path);
  }
  auto [directory, name] = tree_->place(path);
  Node* file = tree_->child(*directory, name);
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
  Node* directory = tree_->child(*parent, name);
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

void MemoryFileSystem::remove(const std::string& path) {
  Node* node = tree_->find(path, false);
  if (node == nullptr || node->parent == nullptr) {
    throw std::invalid_argument("nothing to remove: " + path);
  }
  std::vector<Node*> below{node};
  while (!below.empty()) {
    Node* at = below.back();
    below.pop_back();
    at->removed = true;
    for (const auto& child : at->children) {
      below.push_back(child.get());
    }
  }
  tree_->detach(*node);
}

void MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  Node* node = tree_->find(from, false);
  if (node == nullptr || node->parent == nullptr) {
    throw std::invalid_argument("nothing to rename: " + from);
  }
  auto [directory, name] = tree_->place(to);
  if (tree_->child(*directory, name) != nullptr) {
    throw std::invalid_argument("already there: " + to);
  }
  tree_->move_to(node->shared_from_this(), *directory, name);
}

void MemoryFileSystem::on_open(const std::string& name, std::function<void()> change) {
  tree_->on_open.emplace_back(name, std::move(change));
}

void MemoryFileSystem::add_link(const std::string& path, const std::string& target) {
  if (!tree_->is_absolute(target)) {
    throw std::invalid_argument("a link leads to an absolute path: " + target);
  }
  auto [directory, name] = tree_->place(path);
  if (tree_->child(*directory, name) != nullptr) {
    throw std::invalid_argument("already there: " + path);
  }
  directory->children.push_back(tree_->make_node(Kind::kLink, name, directory));
  directory->children.back()->target = target;
}

void MemoryFileSystem::set_current_directory(const std::optional<std::string>& path) {
  if (!path) {
    tree_->currents[tree_->drive] = nullptr;
    return;
  }
  set_drive_directory(*path);
  tree_->drive = tree_->drive_letter(*tree_->find_directory(*path));
}

void MemoryFileSystem::set_drive_directory(const std::string& path) {
  Node* directory = tree_->find_directory(path);
  if (directory == nullptr) {
    throw std::invalid_argument("no directory to make current: " + path);
  }
  tree_->currents[tree_->drive_letter(*directory)] = directory->shared_from_this();
}

std::optional<std::string> MemoryFileSystem::drive_directory(char drive) const {
  const Node* directory = tree_->current_of(platform::to_upper(drive));
  return directory == nullptr ? std::nullopt : std::optional<std::string>(tree_->absolute_path(*directory));
}

void MemoryFileSystem::set_path_limit(std::size_t limit) {
  tree_->style.limits.path = limit;
  tree_->style.limits.current_directory = limit;
}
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
  if (path.empty() || path.size() > tree_->style.limits.path) {
    return {nullptr, OpenFailure::kUnavailable};
  }
  std::size_t end = path.find_last_not_of(tree_->separators);
  if (end == std::string::npos) {
    return {nullptr, OpenFailure::kBroken};
  }
  bool must_be_directory = end + 1 < path.size();
  platform::PathSplit split = platform::split_directory(std::string_view(path).substr(0, end + 1), tree_->style);
  std::string name(split.rest);
  std::size_t directory_end = split.drive.size() + split.directory.size();
  Node* directory = tree_->find_directory(directory_end == 0 ? std::string(".") : path.substr(0, directory_end));
  if (directory == nullptr) {
    return {nullptr, OpenFailure::kUnavailable};
  }
  Node* file = name.empty() || name == "." || name == ".." ? directory : tree_->child(*directory, name);
  if (file != nullptr && file->kind == Kind::kLink) {
    Node* target = tree_->find(file->target, true);
    if (target == nullptr) {
      // A link that leads nowhere: the file it names is made, where its
      // directory is there.
      std::size_t cut = file->target.rfind('/');
      directory = tree_->find_directory(file->target.substr(0, cut + 1));
      if (directory == nullptr) {
        return {nullptr, OpenFailure::kUnavailable};
      }
      name = file->target.substr(cut + 1);
      target = tree_->child(*directory, name);
    }
    file = target;
  }
  if (must_be_directory || (file != nullptr && file->kind == Kind::kDirectory)) {
    return {nullptr, OpenFailure::kBroken};
  }
  if (file == nullptr) {
    directory->children.push_back(tree_->make_node(Kind::kFile, tree_->stored_name(name), directory));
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
  const Node* current = tree_->current_of(tree_->drive);
  if (current == nullptr) {
    return std::nullopt;
  }
  const platform::PathLimits& limits = tree_->style.limits;
  return tree_->read_back(*current, std::min(limits.path, limits.current_directory));
}

platform::DirectoryResolution MemoryFileSystem::resolve_directory(const std::string& path) {
  using platform::OpenFailure;
  tree_->log.push_back("resolve_directory " + path);
  if (tree_->exhausted()) {
    return {std::nullopt, OpenFailure::kExhausted, {}};
  }
  Node* directory = tree_->find_directory(path);
  std::optional<std::string> resolved =
      directory == nullptr ? std::nullopt : tree_->read_back(*directory, tree_->style.limits.path);
  if (!resolved) {
    return {resolved, OpenFailure::kUnavailable, {}};
  }
  platform::DirectoryOpening opened{nullptr, OpenFailure::kUnavailable};
  if (directory->readable) {
    opened = {std::make_unique<MemoryDirectory>(tree_, directory->shared_from_this()), OpenFailure::kNone};
  }
  return {resolved, OpenFailure::kNone, std::move(opened)};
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

platform::PathStyle MemoryFileSystem::style() const { return tree_->style; }

} // namespace platform_testing
