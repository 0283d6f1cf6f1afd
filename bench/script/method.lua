-- 300,000 method calls on an object, each counting one more hit on it (the same work as method.txt).
local Crate = {}
Crate.__index = Crate
function Crate:hit()
  self.hits = self.hits + 1
end
local crate = setmetatable({hits = 0}, Crate)
for i = 1, 300000 do
  crate:hit()
end
print(crate.hits)
