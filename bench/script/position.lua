-- 300,000 moves of a scene object: its position read through the object, moved and written back
-- (the same work as position.txt). The object is a table whose position goes through metamethods
-- to its transform; positions are vectors, tables with an __add.
local Vector = {}
Vector.__index = Vector
Vector.__add = function(a, b)
  return setmetatable({x = a.x + b.x, y = a.y + b.y, z = a.z + b.z}, Vector)
end
local function vector(x, y, z)
  return setmetatable({x = x, y = y, z = z}, Vector)
end
local SceneObject = {
  __index = function(o, key)
    if key == "position" then
      local t = rawget(o, "transform")
      return vector(t.x, t.y, t.z)
    end
  end,
  __newindex = function(o, key, v)
    if key == "position" then
      local t = rawget(o, "transform")
      t.x, t.y, t.z = v.x, v.y, v.z
    else
      rawset(o, key, v)
    end
  end,
}
local crate = setmetatable({transform = {x = 0, y = 0, z = 0}}, SceneObject)
local d = vector(0, 0, 0.001)
for i = 1, 300000 do
  local p = crate.position
  crate.position = p + d
end
print(string.format("%.1f", crate.position.z))
