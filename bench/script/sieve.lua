-- The primes below 1,000,000 by the sieve of Eratosthenes on an array (the same work as sieve.txt).
local n = 1000000
local flags = {}
for i = 1, n do
  flags[i] = true
end
local count = 0
for i = 2, n - 1 do
  if flags[i] then
    count = count + 1
    for j = i + i, n - 1, i do
      flags[j] = false
    end
  end
end
print(count)
