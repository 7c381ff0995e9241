#pragma once
// Where a container keeps the persistent properties of the controls it places (with its document or its
// settings): values by name. ProfilePropertyStore keeps them in one section of an INI file.
#include <optional>
#include <string>
#include <string_view>

namespace sim3d {

class PropertyStore {
public:
    virtual ~PropertyStore() = default;
    // The stored value, none when the property was never stored.
    virtual std::optional<std::string> get(std::string_view name) const = 0;
    // False when the value could not be stored.
    virtual bool put(std::string_view name, std::string_view value) = 0;
};

class ProfilePropertyStore final : public PropertyStore {
public:
    ProfilePropertyStore(std::string file, std::string section);

    std::optional<std::string> get(std::string_view name) const override;
    bool put(std::string_view name, std::string_view value) override;

private:
    std::string file_, section_;
};

}  // namespace sim3d
