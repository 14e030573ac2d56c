// The target that owns the libraries' precompiled standard headers: nothing
// links it.
