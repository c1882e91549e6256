#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

// What a layer holds of GLib and the libraries built on it (GIO, Pango, GTK), each let go by its
// owner's destructor: no reference, error, handler or source outlives what it was made for, and none
// is let go twice.

namespace kelda {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

/// Owns one reference to a GObject.
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer data) const { g_free(data); }
};

struct GStrvFree {
    void operator()(gchar** texts) const { g_strfreev(texts); }
};

struct GKeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

/// A string GLib hands over to be freed.
using GlibText = std::unique_ptr<gchar, GFree>;
/// A null-terminated array of strings GLib hands over to be freed.
using GlibTexts = std::unique_ptr<gchar*, GStrvFree>;
using KeyFile = std::unique_ptr<GKeyFile, GKeyFileFree>;
using VariantPointer = std::unique_ptr<GVariant, GVariantUnref>;

/// The GError a call may report, freed with the holder. Pass `out()` where GLib asks for a GError**.
class ErrorHolder {
public:
    ErrorHolder() = default;
    ~ErrorHolder() { g_clear_error(&error_); }
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;

    /// Where a call puts its error; an earlier error is let go first.
    GError** out() {
        g_clear_error(&error_);
        return &error_;
    }
    explicit operator bool() const { return error_ != nullptr; }
    bool matches(GQuark domain, gint code) const { return g_error_matches(error_, domain, code); }
    std::string message() const { return error_ ? error_->message : std::string(); }

private:
    GError* error_ = nullptr;
};

/// A handler connected to a signal of a GObject, disconnected when this goes unless the object went
/// first. The handler is a plain function of the signal's own signature, given `data`.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data)
        : id_(g_signal_connect(instance, signal, handler, data)) {
        g_weak_ref_init(&instance_, instance);
    }
    ~SignalConnection() { disconnect(); }
    SignalConnection(SignalConnection&& other) noexcept : id_(std::exchange(other.id_, 0)) {
        g_weak_ref_init(&instance_, nullptr);
        if (id_) moveInstance(other);
    }
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            id_ = std::exchange(other.id_, 0);
            if (id_) moveInstance(other);
        }
        return *this;
    }

    void disconnect() {
        if (!id_) return;
        if (gpointer instance = g_weak_ref_get(&instance_)) {
            g_signal_handler_disconnect(instance, id_);
            g_object_unref(instance);
        }
        g_weak_ref_clear(&instance_);
        g_weak_ref_init(&instance_, nullptr);
        id_ = 0;
    }

private:
    void moveInstance(SignalConnection& other) {
        gpointer instance = g_weak_ref_get(&other.instance_);
        g_weak_ref_set(&instance_, instance);
        if (instance) g_object_unref(instance);
        g_weak_ref_set(&other.instance_, nullptr);
    }

    gulong id_ = 0;
    GWeakRef instance_{};
};

/// Calls a member function for a signal: `method` takes the signal's arguments after the emitting
/// instance, and returns what the signal's handlers return.
template <auto method>
struct MethodHandler;

template <class Object, class Result, class... Arguments, Result (Object::*method)(Arguments...)>
struct MethodHandler<method> {
    static Result call(gpointer, Arguments... arguments, gpointer object) {
        return (static_cast<Object*>(object)->*method)(arguments...);
    }
};

/// Connects `signal` of `instance` to `method` of `object`, for as long as the connection is kept.
template <auto method, class Object>
SignalConnection connectMethod(gpointer instance, const char* signal, Object* object) {
    return SignalConnection(instance, signal, G_CALLBACK(&MethodHandler<method>::call), object);
}

/// A source attached to GLib's main context (a timeout, an idle, a Unix signal or descriptor
/// watch), removed when this goes. A callback that ends its own source by returning
/// G_SOURCE_REMOVE calls `ended()` first, so that it is not removed twice.
class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    ~SourceId() { reset(); }
    SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) reset(std::exchange(other.id_, 0));
        return *this;
    }

    /// Removes the source held, if any, and holds `id` instead.
    void reset(guint id = 0) {
        if (id_) g_source_remove(id_);
        id_ = id;
    }
    /// The source has ended by itself.
    void ended() { id_ = 0; }
    explicit operator bool() const { return id_ != 0; }

private:
    guint id_ = 0;
};

}  // namespace kelda
