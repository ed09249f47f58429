#pragma once

// The records of a chain of folders, top/a/b/c with one file at each level,
// which the walk tests build in memory and on the host.
namespace walk_chain {

inline constexpr const char* kChainTop = ",\"\",\"Top\",\"\",06/18/92,1\n";
inline constexpr const char* kChainA = ",\"a/\",\"Fa\",\"\",06/18/92,2\n";
inline constexpr const char* kChainAll = ",\"\",\"Top\",\"\",06/18/92,1\n"
                                         ",\"a/\",\"Fa\",\"\",06/18/92,2\n"
                                         ",\"a/b/\",\"Fb\",\"\",06/18/92,3\n"
                                         ",\"a/b/c/\",\"Fc\",\"\",06/18/92,4\n";

} // namespace walk_chain
