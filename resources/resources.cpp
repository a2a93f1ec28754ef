// The pictures live in the Qt resource compiled into this library; this file
// only gives the library a translation unit of its own.
namespace resources {
[[maybe_unused]] constexpr int PictureCount = 8;
}
