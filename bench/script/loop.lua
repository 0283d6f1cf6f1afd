-- 3,000,000 additions in a loop (the same work as loop.txt).
local s = 0
local i = 0
while i < 3000000 do
  s = s + i
  i = i + 1
end
print(s)
